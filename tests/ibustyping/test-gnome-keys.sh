#!/bin/bash
# test-gnome-keys.sh QELVAN DRIVER GTK4_ENTRY TABLES: in a headless GNOME Shell session (run
# it through tests/desktop/run-gnome.sh), the edit keys go
# through mutter's remote desktop as real keys: Left, Backspace and Enter reach a native GTK 4
# application while IBus's global engine stays the user's the whole time (watched
# throughout); the keyboard's own Backspace and Enter, clicked with the shell's pointer, do
# the same; the first start of the keyboard tells of GNOME's remote-control indicator, the
# next ones do not; a group key's press puts the shell's pointer on the grid; and the remote desktop
# session (GNOME's remote-control indicator) ends a few seconds after the last of it. Prints
# the times from a key's send to the application's change, and of a pointer move.
set -u
qelvan=$1
driver=$2
gtk4_entry=$3
tables=$4
eval_js() { "$QELVAN_GNOME_EVAL" "$1"; }
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-gnome-keys.XXXXXX")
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
# The user's engine, once gnome-shell has set it (it sets its input source's engine anew a
# moment after the session starts).
user_engine=
for _ in $(seq 100); do
    user_engine=$(ibus engine 2>/dev/null) && [ -n "$user_engine" ] && break
    sleep 0.1
done
[ -n "$user_engine" ] || { echo "FAIL: IBus has no global engine"; exit 1; }

"$driver" --compositor 2>/dev/null | grep -qx "compositor input" ||
    { echo "FAIL: mutter's remote desktop is not offered"; exit 1; }

move() {
    eval_js "global._qelvanPointer.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), $1, $2); 1" >/dev/null
    sleep 0.1
}
click() {
    eval_js "const {Clutter, GLib} = imports.gi; const p = global._qelvanPointer;
        p.notify_button(GLib.get_monotonic_time(), 1, Clutter.ButtonState.PRESSED);
        p.notify_button(GLib.get_monotonic_time(), 1, Clutter.ButtonState.RELEASED); 1" >/dev/null
    sleep 0.3
}
click_at() { move $(($1 - 2)) $(($2 - 1)); move "$1" "$2"; click; }
pointer() { eval_js 'const [x, y] = global.get_pointer(); x + " " + y' | tr -d "'\""; }
focused_title() { eval_js 'global.display.focus_window ? global.display.focus_window.title : ""'; }
wait_focused() {
    local i
    for ((i = 0; i < 100; i++)); do [ "$(focused_title)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}
start_target() {
    GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" "$1" >"$work/$1.out" 2>"$work/$1.err" &
    pids+=($!)
    wait_focused "$1" || fail "$1 never got the focus"
    sleep 0.5  # the field takes text input a moment after the window has the focus
}
changes_of() { grep -E '^[0-9]{13} ' "$work/$1.err" 2>/dev/null; }
wait_text() {
    local i now
    for ((i = 0; i < 100; i++)); do
        now=$(changes_of "$1" | tail -n1 | cut -d' ' -f2-)
        [ "$now" = "$2" ] && break
        sleep 0.1
    done
    echo "$now"
}
entered() {
    local tries=100
    while [ ! -s "$work/$1.out" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    tail -n1 "$work/$1.out"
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
sessions() {
    gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop \
        --object-path /org/gnome/Mutter/RemoteDesktop/Session 2>/dev/null | grep -cE '^ +node '
}

start_target gtk
"$driver" "abc" >/dev/null 2>&1 || fail "the driver did not type abc"
[ "$(wait_text gtk abc)" = abc ] || fail "abc did not arrive"
watch_engine
sent=$("$driver" --compositor "{LEFT}" "{BS}" "{ENTER}" 2>&1)
text=$(entered gtk)
changes=$(engine_changes)
[ "$text" = ac ] && pass "Left, Backspace, Enter through mutter's remote desktop leave 'ac'" ||
    fail "received '$text' from Left, Backspace, Enter, want ac; the driver said: $(tr '\n' ' ' <<<"$sent")"
[ "$changes" = 0 ] && pass "IBus's global engine stayed $user_engine throughout ($(wc -l <"$work/engines") looks)" ||
    fail "IBus's global engine was something else $changes times: $(sort -u "$work/engines" | tr '\n' ' ' | cut -c1-300)"
at=$(grep '^at ' <<<"$sent" | sed -n 2p | cut -d' ' -f2)
changed=$(changes_of gtk | grep ' ac$' | head -n1 | cut -d' ' -f1)
[ -n "$at" ] && [ -n "$changed" ] && echo "figure: Backspace to the application $((changed - at)) ms"

# The keyboard, clicked with the shell's pointer.
start_target board
"$driver" "xyz" >/dev/null 2>&1
[ "$(wait_text board xyz)" = xyz ] || fail "board: xyz did not arrive"
start_keyboard() {
    (cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
    qpid=$!
    pids+=($qpid)
    direct=$(timeout 30 xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
    [ -n "$direct" ] || { echo "FAIL: no keyboard window"; cat "$work/qelvan.log"; exit 1; }
    sleep 0.5
}
# The first start tells of GNOME's indicator in a notice that leaves the focus with board, and a
# click closes it; the next starts tell nothing.
start_keyboard
notice=
for _ in $(seq 50); do
    notice=$(xdotool search --onlyvisible --name '^Qelvan$' 2>/dev/null | grep -v "^$direct\$" | head -n1)
    [ -n "$notice" ] && break
    sleep 0.1
done
if [ -n "$notice" ]; then
    [ "$(focused_title)" = board ] && pass "the first start told of the remote-control indicator in a notice, board focused" ||
        fail "the notice of the remote-control indicator took the focus: '$(focused_title)'"
    eval "$(xdotool getwindowgeometry --shell "$notice")"
    click_at $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^Qelvan$' 2>/dev/null | grep -q "^$notice\$" || break
        sleep 0.1
    done
    xdotool search --onlyvisible --name '^Qelvan$' 2>/dev/null | grep -q "^$notice\$" && fail "a click did not close the notice"
    [ "$(focused_title)" = board ] || fail "closing the notice took the focus from board: '$(focused_title)'"
else
    fail "the first start told nothing of the remote-control indicator (focus: '$(focused_title)')"
fi
kill "$qpid"
wait "$qpid" 2>/dev/null
start_keyboard
[ "$(focused_title)" = board ] && pass "the next start tells nothing and leaves the focus with board" ||
    fail "the keyboard took the focus from board at its second start: '$(focused_title)'"
eval "$(xdotool getwindowgeometry --shell "$direct")"
WX=$X WY=$Y
watch_engine
click_at $((WX + 248 + 8)) $((WY + 16))   # Backspace
click_at $((WX + 440 + 8)) $((WY + 16))   # Enter
text=$(entered board)
changes=$(engine_changes)
[ "$text" = xy ] && [ "$changes" = 0 ] &&
    pass "the keyboard's Backspace and Enter arrive, IBus's engine untouched" ||
    fail "the keyboard's Backspace and Enter left '$text' (want xy); the engine was something else $changes times"
# A group key's press: the pointer goes to the middle of the grid.
k=10
click_at $((WX + 216 + 32 * (k / 11) + 16)) $((WY + 32 + 16 * (k % 11) + 8))
on_grid=
for _ in $(seq 50); do
    read -r PX PY <<<"$(pointer)"
    if [ "$PX" -ge $((WX + 8)) ] && [ "$PX" -lt $((WX + 8 + 192)) ] &&
        [ "$PY" -ge $((WY + 40)) ] && [ "$PY" -lt $((WY + 40 + 168)) ]; then
        on_grid=1
        break
    fi
    sleep 0.1
done
[ -n "$on_grid" ] && pass "a group key's press put the shell's pointer on the grid ($PX,$PY; window at $WX,$WY)" ||
    fail "after a group key's press the shell's pointer is at $PX,$PY, not on the grid of the window at $WX,$WY"
moved=$("$driver" --compositor --move $((WX + 100)) $((WY + 100)) 2>&1 | grep '^moved in')
[ -n "$moved" ] && echo "figure: pointer $moved ms (a new session)" || fail "a pointer move through the remote desktop did not arrive"
# The session, and GNOME's indicator with it, goes a few seconds after the last key or move.
gone=
for _ in $(seq 150); do [ "$(sessions)" = 0 ] && { gone=1; break; }; sleep 0.1; done
[ -n "$gone" ] && pass "no remote desktop session is left a few seconds after the last key" ||
    fail "a remote desktop session is still there 15 s after the last key: $(gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop --object-path /org/gnome/Mutter/RemoteDesktop/Session 2>&1 | tr '\n' ' ' | cut -c1-600)"
kill "$qpid" 2>/dev/null

[ "$failures" = 0 ] || { echo "--- keyboard's output:"; cat "$work/qelvan.log"; }
echo "$failures failure(s)"
[ "$failures" = 0 ]
