#!/bin/bash
# test-kwin-typing.sh DRIVER GTK4_ENTRY QT_TARGET WATCH_ENGINE [FAKE_INPUT]: in a headless KWin whose input
# method is IBus's Wayland frontend (run it through tests/desktop/run-kwin.sh with ibus-chewing
# as the user's engine), what the keyboard sends reaches a native GTK 4 and a native Qt 6
# application, text through IBus and keys through KWin's fake input (granted as the package
# grants it): text beyond the BMP, Backspace and Enter, 1,000 distinct characters in order;
# IBus's global engine, watched the whole time, is never anything but the user's; a keyboard
# killed right after a send leaves it in place at once; IBus lists no engine of the
# keyboard's. With an IBus whose Wayland frontend has engines misread keys (before 1.5.32: every
# key code 8 too high) and an engine that reads key codes (chewing), the keyboard sends no edit
# keys and says why, the text untouched. With FAKE_INPUT (a client of KWin's fake input, the
# compositor's own keyboard), a composition half-typed in chewing with real keys survives a
# pick, where the engine reads keys right. One application at a time: KWin 5.27 drops the
# input method of a GTK 4 field focused after another application mapped (a fault of KWin).
set -u
driver=$1
gtk4_entry=$2
qt_target=$3
watch_engine=$4
fake_input=${5:-}
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-kwin-typing.XXXXXX")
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
. "$(dirname "$0")/kwin-checks.sh"
user_engine=$(ibus engine)
keys_misread=false
ibus_misreads_keys "$user_engine" && keys_misread=true
/usr/bin/python3 "$watch_engine" >"$work/engines.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/engines.log" ] && break; sleep 0.1; done
engine_mark() { wc -l <"$work/engines.log"; }
# engine_kept MARK WHAT: the global engine has not changed since MARK (text leaves it alone).
engine_kept() {
    local changes
    changes=$(tail -n +$(($1 + 1)) "$work/engines.log" | cut -d' ' -f2 | tr '\n' ' ')
    [ -z "$changes" ] && pass "$2: the global engine stayed $user_engine" ||
        fail "$2: the global engine changed to: $changes"
}

ibus_no_field=$(ibus_focused_context)
grant_fake_input "$driver" || { echo "FAIL: KWin did not grant its fake input within 30 s"; exit 1; }
[ -n "$ibus_no_field" ] || { echo "FAIL: IBus names no focused input context"; exit 1; }

# The field's text after its last change (both targets log each change as "<ms> <text>").
field_text() {
    grep -v '^key ' "$work/$1.changes" 2>/dev/null | tail -n1 | cut -d' ' -f2-
}
# Waits (up to 10 s) until the field holds TEXT.
wait_for_text() {
    local i
    for ((i = 0; i < 100; i++)); do
        [ "$(field_text "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
target_text() {
    local tries=300
    while [ ! -s "$work/$1.out" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    tail -n1 "$work/$1.out"
}
# send LINE...: each line one send, a moment apart as clicks are.
send() {
    local line
    for line in "$@"; do
        printf '%s\n' "$line" | "$driver" --compositor --stdin >>"$work/driver.log" 2>&1 || fail "the driver failed on $line"
        sleep 0.2
    done
}

for kind in gtk qt; do
    if [ $kind = gtk ]; then
        GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" $kind >"$work/$kind.out" 2>"$work/$kind.changes" &
    elif $keys_misread; then
        QT_QPA_PLATFORM=wayland "$qt_target" --title $kind --changes >"$work/$kind.changes" 2>/dev/null &
    else
        QT_QPA_PLATFORM=wayland "$qt_target" --title $kind >"$work/$kind.out" 2>/dev/null &
    fi
    app=$!
    pids+=($app)
    # Mapped and focused (KWin focuses a new window), its field enabled for text input.
    if wait_for_ibus_field; then
        mark=$(engine_mark)
        send "中文" "𠀀字"
        engine_kept "$mark" "$kind: text"
        : >"$work/driver.log"
        send "{BS}" "{ENTER}"
        if $keys_misread; then
            wait_for_text $kind "中文𠀀字"
            text=$(field_text $kind)
            [ "$text" = "中文𠀀字" ] && grep -q "reads every key" "$work/driver.log" &&
                pass "$kind: text through ibus-wayland; no edit keys for $user_engine to misread under IBus $ibus_version, and the notice says why" ||
                fail "$kind holds '$text', want 中文𠀀字 and the notice; the driver said: $(tr '\n' ' ' <"$work/driver.log")"
        else
            text=$(target_text $kind)
            [ "$text" = "中文𠀀" ] && pass "$kind: text through ibus-wayland, Backspace and Enter through fake input ($(tail -n1 "$work/driver.log"))" ||
                fail "$kind received '$text', want 中文𠀀; the driver said: $(tr '\n' ' ' <"$work/driver.log")"
        fi
    else
        fail "$kind: no text field took text input within 60 s"
    fi
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    wait_for_no_ibus_field || fail "the $kind field still takes text input 10 s after its application ended"
done

# ㄋㄧ typed in chewing with real keys (S, U on KWin's own keyboard), a pick of 中, then the
# tone (3) and Enter finish the composition: chewing commits its 你-syllable character after
# 中, and no bopomofo ever reaches the field.
if [ -n "$fake_input" ] && ! $keys_misread; then
    GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" compose >/dev/null 2>"$work/compose.changes" &
    app=$!
    pids+=($app)
    if wait_for_ibus_field; then
        start_fake_input "$fake_input" || fail "compose: KWin did not grant fake input"
        key() { fake key "$1"; }
        mark=$(engine_mark)
        key 31; key 22; sleep 0.3
        send "中"
        key 4; key 28
        for _ in $(seq 50); do [[ "$(field_text compose)" =~ ^中.$ ]] && break; sleep 0.1; done
        text=$(field_text compose)
        all=$(grep -v '^key ' "$work/compose.changes" | cut -d' ' -f2- | tr '\n' '|')
        if [[ "$text" =~ ^中(.)$ ]] && ! grep -q '[ㄅ-ㄩˇˋˊ˙]' <<<"$all"; then
            pass "compose: chewing's half-typed ㄋㄧ survived a pick and was finished as ${BASH_REMATCH[1]}"
        else
            fail "compose: after ㄋㄧ, a pick and ˇ the field holds '$text' (want 中 and one character); its changes: $all"
        fi
        engine_kept "$mark" "compose"
        exec 7>&-
    else
        fail "compose: no text field took text input within 60 s"
    fi
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    wait_for_no_ibus_field || fail "the compose field still takes text input 10 s after its application ended"
elif [ -n "$fake_input" ]; then
    echo "skip: a composition typed with real keys: IBus $ibus_version has $user_engine misread every key"
fi

GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" many >"$work/many.out" 2>"$work/many.changes" &
app=$!
pids+=($app)
wait_for_ibus_field || fail "many: no text field took text input within 60 s"
/usr/bin/python3 -c '
chars = [chr(0x4E00 + i) for i in range(950)] + [chr(0x20000 + i) for i in range(50)]
for c in chars: print(c)' >"$work/many.in"
mark=$(engine_mark)
"$driver" --stdin --burst <"$work/many.in" >/dev/null || fail "the driver failed on the 1,000 characters"
engine_kept "$mark" "1,000 characters"
wait_for_text many "$(tr -d '\n' <"$work/many.in")"
text=$(field_text many)
[ "$text" = "$(tr -d '\n' <"$work/many.in")" ] && pass "1,000 distinct characters arrived complete and in order" ||
    fail "of 1,000 characters ${#text} arrived"
[ "$(ibus engine)" = "$user_engine" ] && pass "the global engine is $user_engine after the sends" ||
    fail "the global engine is $(ibus engine), not $user_engine"

# Killed right after a send has arrived (the route still holds the panel extension's name):
# the user's engine is in place at once.
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
wait_for_no_ibus_field || fail "the many field still takes text input 10 s after its application ended"
GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" killed >/dev/null 2>"$work/killed.err" &
pids+=($!)
wait_for_ibus_field || fail "killed: no text field took text input within 60 s"
mark=$(engine_mark)
(printf '字\n'; sleep 10) | "$driver" --stdin >/dev/null 2>&1 &
dpid=$!
for _ in $(seq 250); do grep -q ' 字$' "$work/killed.err" && break; sleep 0.02; done
kill -9 "$dpid" 2>/dev/null
wait "$dpid" 2>/dev/null
now=$(ibus engine)
grep -q ' 字$' "$work/killed.err" || fail "killed: the send never arrived"
[ "$now" = "$user_engine" ] && pass "killed right after a send: the global engine is $user_engine at once" ||
    fail "killed right after a send: the global engine is '$now', not $user_engine"
engine_kept "$mark" "a send and a kill"

# From the start on, every engine IBus had was the user's.
others=$(cut -d" " -f2 "$work/engines.log" | grep -vxF "$user_engine" | sort -u | tr '\n' ' ')
[ -z "$others" ] && pass "the whole session: the global engine was $user_engine only" ||
    fail "the whole session: the global engine was also: $others"
listed=$(ibus list-engine 2>&1)
grep -q '^ *[^ ]* - ' <<<"$listed" || fail "ibus list-engine listed nothing: $listed"
grep -qi qelvan <<<"$listed" && fail "IBus lists an engine of the keyboard's: $(grep -i qelvan <<<"$listed")" ||
    pass "IBus lists no engine of the keyboard's ($(grep -c ' - ' <<<"$listed") engines)"

echo "$failures failure(s)"
[ "$failures" = 0 ]
