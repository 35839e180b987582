#!/bin/bash
# test-kwin-fcitx5-restart.sh DRIVER GTK4_ENTRY READ_CLIPBOARD: fcitx5 ending and starting again
# under a running route, in a headless KWin whose input method is the user's fcitx5 (run it
# through tests/desktop/run-kwin.sh --fcitx5 with the build's addon), one route (the driver, on
# XWayland as the keyboard) kept the whole time. fcitx5 killed: KWin starts it again, and a
# pick made at that moment waits for it and arrives, as do the picks after it. fcitx5 started
# again by hand (fcitx5 -r): it is not KWin's input method, no field has it, and the picks are
# kept on the clipboard, all of them, with one notice naming that cause (not "click into the
# field first"); or, where fcitx5 -r cannot replace KWin's fcitx5, the picks arrive.
set -u
driver=$1
gtk4_entry=$2
read_clipboard=$3
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null ||
    { echo "GTK 3's introspection data (gir1.2-gtk-3.0) is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-kwin-fcitx5-restart.XXXXXX")
pids=()
cleanup() {
    exec 3>&- 2>/dev/null
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok:   $*"; }

fcitx5_call() {
    gdbus call --session --dest org.fcitx.Fcitx5 "$@" 2>/dev/null | sed -n "s/^('\(.*\)',)$/\1/p"
}
focused_frontend() {
    fcitx5_call --object-path /io/github/qelvan/Send --method io.github.qelvan.Fcitx5Send1.FocusedFrontend
}
# This session's fcitx5 (other sessions may run as the same user).
session_fcitx5() {
    local pid
    for pid in $(pgrep -u "$(id -u)" -x fcitx5); do
        grep -qz "^XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR\$" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
    done
}
field_text() { tail -n1 "$work/field.err" 2>/dev/null | cut -d' ' -f2-; }
# The field's text once it holds $1 (up to 10 s), else what it holds then.
field_becomes() {
    local i
    for ((i = 0; i < 100; i++)); do [ "$(field_text)" = "$1" ] && break; sleep 0.1; done
    field_text
}
clipboard() { GDK_BACKEND=x11 timeout 10 /usr/bin/python3 "$read_clipboard" 2>/dev/null; }

GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" field >/dev/null 2>"$work/field.err" &
pids+=($!)
for _ in $(seq 600); do [ "$(focused_frontend)" = wayland ] && break; sleep 0.1; done
[ "$(focused_frontend)" = wayland ] || { fail "the field never had an input context of fcitx5"; exit 1; }

# One driver for the whole test, fed a line at a time: the route lives through the restarts.
mkfifo "$work/in"
QT_QPA_PLATFORM=xcb "$driver" --stdin --go-on <"$work/in" >"$work/driver.out" 2>"$work/driver.err" &
pids+=($!)
exec 3>"$work/in"
sends() { grep -c '^sent' "$work/driver.out"; }
# pick TEXT: one send, and its answer (up to 15 s).
pick() {
    local before i
    before=$(sends)
    printf '%s\n' "$1" >&3
    for ((i = 0; i < 150; i++)); do [ "$(sends)" -gt "$before" ] && return 0; sleep 0.1; done
    fail "no answer from the driver for $1; it said: $(tr '\n' ' ' <"$work/driver.err")"
}
told() { grep -c "^notice: $1" "$work/driver.err"; }

pick 中
[ "$(field_becomes 中)" = 中 ] && pass "before any restart: the pick arrived" ||
    fail "before any restart the field holds '$(field_text)', want 中"

# Killed: KWin starts its input method again; the pick made meanwhile waits for it.
old=$(session_fcitx5)
kill -9 $old
pick 文
[ "$(field_becomes 中文)" = 中文 ] && ! grep -q '^notice:' "$work/driver.err" &&
    pass "fcitx5 killed: the pick made at once arrived through the fcitx5 KWin started again ($(session_fcitx5), was $old)" ||
    fail "fcitx5 killed: the field holds '$(field_text)', the clipboard '$(clipboard)'; the driver said: $(tr '\n' ' ' <"$work/driver.err")"
pick 字
[ "$(field_becomes 中文字)" = 中文字 ] && pass "fcitx5 killed: the next pick arrived too" ||
    fail "fcitx5 killed, the next pick: the field holds '$(field_text)', want 中文字"

# fcitx5 -r: where it replaces KWin's fcitx5 (fcitx5 5.0 on Debian 12), the new one is not
# KWin's input method and nothing reaches the field; where it does not (fcitx5 5.1 on Debian
# 13 cannot take the name from KWin's), KWin's fcitx5 stays and picks go on.
before=$(session_fcitx5)
fcitx5 -r -d >"$work/fcitx5-r.log" 2>&1
# The new fcitx5 in place, with the addon answering.
replaced() {
    [ -n "$(session_fcitx5)" ] && [ "$(session_fcitx5)" != "$before" ] &&
        gdbus call --session --dest org.fcitx.Fcitx5 --object-path /io/github/qelvan/Send \
            --method io.github.qelvan.Fcitx5Send1.FocusedFrontend >/dev/null 2>&1
}
for _ in $(seq 100); do replaced && break; sleep 0.1; done
pick 天
pick 地
if ! replaced; then
    [ "$(field_becomes 中文字天地)" = 中文字天地 ] && ! grep -q '^notice:' "$work/driver.err" &&
        pass "fcitx5 -r left KWin's fcitx5 in place ($(grep -c 'another fcitx' "$work/fcitx5-r.log") refusal): the picks arrived" ||
        fail "fcitx5 -r left KWin's fcitx5 in place, but the field holds '$(field_text)', the clipboard '$(clipboard)'; the driver said: $(tr '\n' ' ' <"$work/driver.err")"
elif [ "$(field_text)" = 中文字 ] && [ "$(clipboard)" = 天地 ] &&
    [ "$(told 'fcitx5 started again, but no text field has reconnected')" = 1 ] &&
    grep -q '^notice: .*fcitx5 -r.*log in again' "$work/driver.err" &&
    [ "$(told 'The application in front took no text')" = 0 ]; then
    pass "after fcitx5 -r: both picks are on the clipboard, told once that this fcitx5 is not KWin's input method"
else
    fail "after fcitx5 -r: the field holds '$(field_text)', the clipboard '$(clipboard)'; the driver said: $(tr '\n' ' ' <"$work/driver.err")"
fi

echo "$failures failure(s)"
[ "$failures" = 0 ]
