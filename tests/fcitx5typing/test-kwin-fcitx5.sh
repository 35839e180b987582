#!/bin/bash
# test-kwin-fcitx5.sh DRIVER GTK4_ENTRY QT_TARGET: in a headless KWin whose input method is the
# user's fcitx5 with chewing (run it through tests/desktop/run-kwin.sh --fcitx5 with the
# build's addon), what the keyboard sends through fcitx5 reaches a native GTK 4 and a native
# Qt 6 application, and a GTK 4 one through fcitx5's own GTK module (GTK_IM_MODULE=fcitx, as
# im-config sets it: fcitx5's D-Bus frontend): text beyond the BMP, Backspace and Enter,
# 1,000 distinct characters in order; and fcitx5's input method in the focused field is chewing the whole time. One
# application at a time: KWin 5.27 drops the input method of a GTK 4 field focused after
# another application mapped (a fault of KWin).
set -u
driver=$1
gtk4_entry=$2
qt_target=$3
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-kwin-fcitx5.XXXXXX")
pids=()
cleanup() {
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

# fcitx5 runs (run-kwin.sh waited for it), so its name may be called here.
fcitx5_call() {
    gdbus call --session --dest org.fcitx.Fcitx5 "$@" 2>/dev/null | sed -n "s/^('\(.*\)',)$/\1/p"
}
focused_frontend() {
    fcitx5_call --object-path /io/github/qelvan/Send --method io.github.qelvan.Fcitx5Send1.FocusedFrontend
}
current_im() {
    fcitx5_call --object-path /controller --method org.fcitx.Fcitx.Controller1.CurrentInputMethod
}
# Waits (up to 60 s) until an application's text field has an input context of fcitx5's
# frontend $1 (wayland unless given).
wait_for_field() {
    local i
    for ((i = 0; i < 600; i++)); do
        [ "$(focused_frontend)" = "${1:-wayland}" ] && return 0
        sleep 0.1
    done
    return 1
}
wait_for_no_field() {
    local i
    for ((i = 0; i < 100; i++)); do
        [ -z "$(focused_frontend)" ] && return 0
        sleep 0.1
    done
    return 1
}
# The input method of every focused field, sampled all along.
(while :; do
    f=$(focused_frontend)
    [ -n "$f" ] && echo "$(current_im)"
    sleep 0.1
done) >"$work/im.log" 2>/dev/null &
pids+=($!)

target_text() {
    local tries=300
    while [ ! -s "$work/$1.out" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    tail -n1 "$work/$1.out"
}
send() {
    local line
    for line in "$@"; do
        printf '%s\n' "$line" | "$driver" --stdin >>"$work/driver.log" 2>&1 || fail "the driver failed on $line"
        sleep 0.2
    done
}

for kind in gtk gtk-fcitx qt; do
    frontend=wayland
    if [ $kind = gtk ]; then
        GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" $kind >"$work/$kind.out" 2>"$work/$kind.err" &
    elif [ $kind = gtk-fcitx ]; then
        frontend=dbus
        GTK_IM_MODULE=fcitx GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" $kind >"$work/$kind.out" 2>"$work/$kind.err" &
    else
        QT_QPA_PLATFORM=wayland "$qt_target" --title $kind >"$work/$kind.out" 2>/dev/null &
    fi
    app=$!
    pids+=($app)
    if wait_for_field $frontend; then
        [ "$(current_im)" = chewing ] || fail "$kind: fcitx5's input method is '$(current_im)', not chewing"
        send "中文" "𠀀字" "{BS}" "{ENTER}"
        if [ $kind = gtk-fcitx ]; then
            # GTK 4's fcitx module drops forwarded keys: Enter does not arrive, Backspace does
            # as a deletion.
            changes=$(cut -d' ' -f2- "$work/$kind.err" | grep -v '^key' | tr '\n' '|')
            [ "$changes" = "中文|中文𠀀字|中文𠀀|" ] && pass "$kind: text and Backspace through fcitx5's D-Bus frontend" ||
                fail "$kind: the field changed $changes, want 中文|中文𠀀字|中文𠀀|"
            kill "$app" 2>/dev/null
            wait "$app" 2>/dev/null
            wait_for_no_field || fail "the $kind field still has the focus 10 s after its application ended"
            continue
        fi
        text=$(target_text $kind)
        [ "$text" = "中文𠀀" ] && pass "$kind: text, Backspace, Enter through fcitx5" ||
            fail "$kind received '$text', want 中文𠀀; its changes: $(cut -d' ' -f2- "$work/$kind.err" 2>/dev/null | tr '\n' '|'); the driver said: $(tr '\n' ' ' <"$work/driver.log")"
    else
        fail "$kind: no text field had an input context of fcitx5's $frontend frontend within 60 s (it has '$(focused_frontend)')"
    fi
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    wait_for_no_field || fail "the $kind field still has the focus 10 s after its application ended"
done

GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" many >"$work/many.out" 2>/dev/null &
pids+=($!)
wait_for_field || fail "many: no text field took text input within 60 s"
/usr/bin/python3 -c '
chars = [chr(0x4E00 + i) for i in range(950)] + [chr(0x20000 + i) for i in range(50)]
import random
random.seed(7)
random.shuffle(chars)
for c in chars: print(c)' >"$work/many.in"
"$driver" --stdin --burst <"$work/many.in" >>"$work/driver.log" 2>&1 || fail "the driver failed on the 1,000 characters"
send "{ENTER}"
text=$(target_text many)
[ "$text" = "$(tr -d '\n' <"$work/many.in")" ] && pass "1,000 distinct characters arrived complete and in order" ||
    fail "of 1,000 characters ${#text} arrived; the driver said: $(tr '\n' ' ' <"$work/driver.log" | tail -c 300)"

samples=$(wc -l <"$work/im.log")
others=$(grep -vc '^chewing$' "$work/im.log")
[ "$samples" -gt 10 ] && [ "$others" = 0 ] &&
    pass "fcitx5's input method was chewing in all $samples samples with a field focused" ||
    fail "of $samples samples of the focused field's input method $others were not chewing: $(sort "$work/im.log" | uniq -c | tr '\n' ' ')"

echo "$failures failure(s)"
[ "$failures" = 0 ]
