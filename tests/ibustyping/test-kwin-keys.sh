#!/bin/bash
# test-kwin-keys.sh QELVAN DRIVER GTK4_ENTRY QT_TARGET TABLES: in a headless KWin whose input
# method is IBus's Wayland frontend (run it through tests/desktop/run-kwin.sh), KWin gives its
# fake input only to the programs that desktop files in the user's applications folder name, as
# the package's menu entries do; until then the keyboard says what grants it, and its keys do
# not reach native applications while its text does. Granted, the edit keys go
# through it as real keys (Left, Backspace, Enter) into a native GTK 4 and a native Qt 6
# application, while IBus's global engine stays the user's the whole time (watched
# throughout, not only at the end); the keyboard's own Backspace and Enter do the same; and
# pressing a group key on the keyboard puts the compositor's pointer on the grid. Prints the
# times from a key's send to the application's change, and of a pointer move.
set -u
qelvan=$1
driver=$2
gtk4_entry=$3
qt_target=$4
tables=$5
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-kwin-keys.XXXXXX")
cp "$tables"/*.txt "$work"/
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

ibus_no_field=$(ibus_focused_context)
# The applications log each change of their field as "MS TEXT" in $work/KIND.err, and what the
# field holds at Enter as a line of its own (the GTK one in KIND.out).
changes_of() { grep -E '^[0-9]{13} ' "$work/$1.err" 2>/dev/null | grep -v ' \[focus'; }
# The field after its last change, once it holds want (up to 10 s).
wait_text() {
    local i now
    for ((i = 0; i < 100; i++)); do
        now=$(changes_of "$1" | tail -n1 | cut -d' ' -f2-)
        [ "$now" = "$2" ] && break
        sleep 0.1
    done
    echo "$now"
}
entered_lines() {
    if [ -f "$work/$1.out" ] && [ -s "$work/$1.out" ]; then cat "$work/$1.out"; else
        grep -vE '^[0-9]{13}( |$)|^key ' "$work/$1.err" 2>/dev/null; fi
}
entered() {
    local tries=100
    while [ -z "$(entered_lines "$1")" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    entered_lines "$1" | tail -n1
}
# IBus's global engine, every 20 ms from now until engine_changes, which counts the looks
# that found anything else than the user's (a look that failed included).
watch_engine() {
    rm -f "$work/engines" "$work/stop-watch"
    (while [ ! -e "$work/stop-watch" ]; do echo "[$(ibus engine 2>&1)]"; sleep 0.02; done >"$work/engines") &
    watcher=$!
    pids+=($watcher)
    sleep 0.3
}
engine_changes() {
    sleep 0.3
    touch "$work/stop-watch"
    wait "$watcher" 2>/dev/null
    grep -cvxF "[$user_engine]" "$work/engines"
}

# Before any desktop file names it, KWin offers the driver no fake input, and the keyboard
# would say what grants it.
said=$("$driver" --compositor 2>&1 | head -n1)
grep -q '^no compositor input: KWin does not let Qelvan use its fake input.*do not reach native Wayland applications.*X-KDE-Wayland-Interfaces' <<<"$said" &&
    pass "not granted yet: the keyboard would say what grants fake input" ||
    fail "without a desktop file the driver said: $said"
# Not granted, keys do not reach a native application while text does, and the keyboard has
# told why at its start (above): nothing more at the keys.
GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" nogrant >/dev/null 2>"$work/nogrant.err" &
app=$!
pids+=($app)
if wait_for_ibus_field; then
    said=$("$driver" --compositor "ab" "{BS}" "c" "{ENTER}{LEFT}" 2>&1)
    text=$(wait_text nogrant abc)
    [ "$text" = abc ] && ! grep -q '^notice:' <<<"$said" &&
        pass "not granted: the text arrives, the keys do not, nothing more told" ||
        fail "not granted: the field holds '$text' (want abc); the driver said: $(tr '\n' ' ' <<<"$said")"
    # Without any route (the driver without --compositor): told once, at the first key.
    said=$("$driver" "{BS}" "d" "{BS}" 2>&1)
    text=$(wait_text nogrant abcd)
    [ "$text" = abcd ] &&
        [ "$(grep -c '^notice: The compositor gives Qelvan no way to send keys' <<<"$said")" = 1 ] &&
        pass "no route: the text arrives, the keys do not, told once" ||
        fail "no route: the field holds '$text' (want abcd); the driver said: $(tr '\n' ' ' <<<"$said")"
else
    fail "nogrant: no text field took text input within 60 s"
fi
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
wait_for_no_ibus_field || fail "the nogrant field still takes text input 10 s after its application ended"

# The grant, as the package's menu entries give it.
grant_fake_input "$driver" "$qelvan" ||
    { echo "FAIL: KWin did not grant its fake input within 30 s"; exit 1; }
pass "KWin grants its fake input to the programs its applications name"

for kind in gtk qt; do
    if [ $kind = gtk ]; then
        GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" $kind >"$work/$kind.out" 2>"$work/$kind.err" &
    else
        QT_QPA_PLATFORM=wayland "$qt_target" --title $kind --changes >"$work/$kind.err" 2>/dev/null &
    fi
    app=$!
    pids+=($app)
    if ! wait_for_ibus_field; then
        fail "$kind: no text field took text input within 60 s"
        continue
    fi
    "$driver" "abc" >/dev/null 2>&1 || fail "$kind: the driver did not type abc"
    [ "$(wait_text $kind abc)" = abc ] || fail "$kind: abc did not arrive"
    watch_engine
    sent=$("$driver" --compositor "{LEFT}" "{BS}" "{ENTER}" 2>&1)
    text=$(entered $kind)
    changes=$(engine_changes)
    [ "$text" = ac ] && pass "$kind: Left, Backspace, Enter through KWin's fake input leave 'ac'" ||
        fail "$kind received '$text' from Left, Backspace, Enter, want ac; the driver said: $(tr '\n' ' ' <<<"$sent")"
    [ "$changes" = 0 ] && pass "$kind: IBus's global engine stayed $user_engine throughout ($(wc -l <"$work/engines") looks)" ||
        fail "$kind: IBus's global engine was something else $changes times: $(sort -u "$work/engines" | tr '\n' ' ' | cut -c1-300)"
    # From the send of Backspace to the field's change.
    at=$(grep '^at ' <<<"$sent" | sed -n 2p | cut -d' ' -f2)
    changed=$(changes_of $kind | grep ' ac$' | head -n1 | cut -d' ' -f1)
    [ -n "$at" ] && [ -n "$changed" ] && echo "figure: $kind: Backspace to the application $((changed - at)) ms"
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    wait_for_no_ibus_field || fail "the $kind field still takes text input 10 s after its application ended"
done

# The keyboard itself: its Backspace and Enter, and a group key's press putting the pointer on
# the grid. Clicks over XTest (XWayland's own pointer, which KWin's does not follow); the
# pointer the keyboard moves is KWin's, which XWayland learns of when it enters its window.
GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" board >"$work/board.out" 2>"$work/board.err" &
pids+=($!)
wait_for_ibus_field || fail "board: no text field took text input within 60 s"
"$driver" "xyz" >/dev/null 2>&1
[ "$(wait_text board xyz)" = xyz ] || fail "board: xyz did not arrive"
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
direct=$(timeout 30 xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$direct" ] || { echo "FAIL: no keyboard window"; cat "$work/qelvan.log"; exit 1; }
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$direct")"
WX=$X WY=$Y
click_at() { xdotool mousemove $(($1 - 2)) $(($2 - 1)); sleep 0.1; xdotool mousemove "$1" "$2"; sleep 0.1; xdotool click 1; sleep 0.3; }
watch_engine
click_at $((WX + 248 + 8)) $((WY + 16))   # Backspace
click_at $((WX + 440 + 8)) $((WY + 16))   # Enter
text=$(entered board)
changes=$(engine_changes)
[ "$text" = xy ] && [ "$changes" = 0 ] &&
    pass "the keyboard's Backspace and Enter arrive, IBus's engine untouched" ||
    fail "the keyboard's Backspace and Enter left '$text' (want xy); the engine was something else $changes times"
# A group key's press: the pointer goes to the middle of the grid (6 columns of 32 px from
# x 8, 7 rows of 24 px from y 40).
k=10
click_at $((WX + 216 + 32 * (k / 11) + 16)) $((WY + 32 + 16 * (k % 11) + 8))
on_grid=
for _ in $(seq 50); do
    eval "$(xdotool getmouselocation --shell)"
    if [ "$X" -ge $((WX + 8)) ] && [ "$X" -lt $((WX + 8 + 192)) ] &&
        [ "$Y" -ge $((WY + 40)) ] && [ "$Y" -lt $((WY + 40 + 168)) ]; then
        on_grid=1
        break
    fi
    sleep 0.1
done
[ -n "$on_grid" ] && pass "a group key's press put the pointer on the grid ($X,$Y; window at $WX,$WY)" ||
    fail "after a group key's press the pointer is at $X,$Y, not on the grid of the window at $WX,$WY"
# The move's own time: from the request until XWayland has the pointer there.
moved=$("$driver" --compositor --move $((WX + 100)) $((WY + 100)) 2>&1 | grep '^moved in')
[ -n "$moved" ] && echo "figure: pointer $moved ms" || fail "a pointer move through fake input did not arrive"
kill "$qpid" 2>/dev/null

[ "$failures" = 0 ] || { echo "--- keyboard's output:"; cat "$work/qelvan.log"; }
echo "$failures failure(s)"
[ "$failures" = 0 ]
