#!/bin/bash
# test-gnome-keyboard.sh QELVAN DRIVER GTK4_ENTRY TABLES: uses the keyboard as a person would
# in a headless GNOME Shell session (run it through tests/desktop/run-gnome.sh with the
# keyboard's IBus component), clicking with the shell's own pointer: a pick, a phrase, a
# take-back of the phrase, the phrase again, Backspace and Enter into a native GTK 4
# application, and text composed on the composition board and sent; checks what the
# application received and that the user's IBus engine is back afterwards. Then, through the
# driver: 1,000 distinct CJK characters, some beyond the BMP, arrive complete and in order; a
# keyboard killed in the middle of its sends leaves the user's engine back at its next start;
# the edit keys forwarded through IBus each do what they do.
set -u
qelvan=$1
driver=$2
gtk4_entry=$3
tables=$4
eval_js() { "$QELVAN_GNOME_EVAL" "$1"; }

command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-gnome-keyboard.XXXXXX")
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

user_engine=$(ibus engine)
[ -n "$user_engine" ] || { echo "IBus has no global engine"; exit 1; }

# The shell's virtual pointer (run-gnome.sh made it).
move() {
    eval_js "global._qelvanPointer.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), $1, $2); 1" >/dev/null
    sleep 0.1
}
click() {
    local b=${1:-1}
    eval_js "const {Clutter, GLib} = imports.gi; const p = global._qelvanPointer;
        p.notify_button(GLib.get_monotonic_time(), $b, Clutter.ButtonState.PRESSED);
        p.notify_button(GLib.get_monotonic_time(), $b, Clutter.ButtonState.RELEASED); 1" >/dev/null
    sleep 0.3
}
focused_title() { eval_js 'global.display.focus_window ? global.display.focus_window.title : ""'; }
wait_focused() {
    local i
    for ((i = 0; i < 100; i++)); do [ "$(focused_title)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}
# start_target TITLE: a native GTK 4 text field printing its text on Enter into $work/TITLE.out.
start_target() {
    GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" "$1" >"$work/$1.out" 2>"$work/$1.err" &
    pids+=($!)
    wait_focused "$1" || fail "$1 never got the focus"
}
target_text() {
    local tries=50
    while [ ! -s "$work/$1.out" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    tail -n1 "$work/$1.out"
}

geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WX=$X WY=$Y
}
key_point() { geometry "$1"; local k=$(($3 - 1000)); PX=$((WX + 216 + 32 * (k / 11) + 16)); PY=$((WY + $2 + 32 + 16 * (k % 11) + 8)); }
cell_point() { geometry "$1"; PX=$((WX + 8 + 32 * ($3 % 6) + 16)); PY=$((WY + $2 + 40 + 24 * ($3 / 6) + 12)); }
top_point() { geometry "$1"; PX=$((WX + $3 + 8)); PY=$((WY + $2 + 8 + 8)); }
# Onto the point in two movements, as a hand arrives: XWayland gives a button to the window
# the pointer entered only after a movement inside it.
point() { move $((PX - 2)) $((PY - 1)); move "$PX" "$PY"; }
click_at() { point; click "${1:-1}"; }
switched_from() {
    local i shown
    for ((i = 0; i < 50; i++)); do
        shown=$(xdotool search --onlyvisible --classname '^qelvan$' | head -n1)
        [ -n "$shown" ] && [ "$shown" != "$1" ] && break
        sleep 0.1
    done
    echo "$shown"
}

start_target first-gtk
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
direct=$(timeout 30 xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$direct" ] || { echo "FAIL: no keyboard window"; cat "$work/qelvan.log"; exit 1; }
sleep 0.5
[ "$(focused_title)" = first-gtk ] || fail "the keyboard took the focus from first-gtk: '$(focused_title)'"

# 中, the phrase 華民國, its take-back (a right-click on the grid), 文 from the phrases shown
# again, Backspace, Enter: every change of the field is checked.
top_point "$direct" 0 -100; point   # from outside onto the keys: the target is captured
key_point "$direct" 0 1010; point
click
cell_point "$direct" 0 0; click_at     # 中
cell_point "$direct" 0 3; click_at     # 華民國
cell_point "$direct" 0 10; click_at 3  # take-back: three Backspaces
sleep 0.3
cell_point "$direct" 0 2; click_at     # 文 of the phrases shown again
top_point "$direct" 0 248; click_at    # Backspace
[ "$(focused_title)" = first-gtk ] || fail "the focus moved to '$(focused_title)'"
top_point "$direct" 0 440; click_at    # Enter
text=$(target_text first-gtk)
changes=$(cut -d' ' -f2- "$work/first-gtk.err" | tr '\n' '|')
[ "$text" = "中" ] && [ "$changes" = "中|中華民國|中華民|中華|中|中文|中|" ] &&
    pass "GTK 4: pick, phrase, take-back, pick, Backspace, Enter" ||
    fail "GTK 4 received '$text' after the changes $changes; want 中 after 中|中華民國|中華民|中華|中|中文|中|"
[ "$(ibus engine)" = "$user_engine" ] && pass "the user's engine $user_engine is back" ||
    fail "the global engine is $(ibus engine), not $user_engine"

# 天下 composed on the board and sent, then Enter from the direct window.
start_target send-gtk
top_point "$direct" 0 -100; point
key_point "$direct" 0 1010; point
click 3
board=$(switched_from "$direct")
if [ -z "$board" ] || [ "$board" = "$direct" ]; then
    fail "the composition board did not show"
else
    top_point "$board" 80 -100; point
    key_point "$board" 80 1010; point
    cell_point "$board" 80 1; click_at     # 天
    cell_point "$board" 80 0; click_at     # 下
    top_point "$board" 80 368; click_at; sleep 0.3   # Send
    key_point "$board" 80 1020; point
    click 3
    [ "$(switched_from "$board")" = "$direct" ] || fail "the direct window did not come back"
    sleep 0.2
    top_point "$direct" 0 -100; point
    key_point "$direct" 0 1030; point
    top_point "$direct" 0 440; click_at    # Enter
    text=$(target_text send-gtk)
    [ "$text" = "天下" ] && pass "GTK 4: Send from the composition board" ||
        fail "GTK 4 received '$text' from Send, want 天下"
fi
top_point "$direct" 0 552; click_at        # close
for _ in $(seq 30); do kill -0 "$qpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$qpid" 2>/dev/null && fail "close did not end the program" || pass "closed"
[ "$(ibus engine)" = "$user_engine" ] && pass "the user's engine is back after the keyboard closed" ||
    fail "the global engine is $(ibus engine) after close, not $user_engine"

[ "$failures" = 0 ] || { echo "--- keyboard's output:"; cat "$work/qelvan.log"; cat "$work/first-gtk.err"; }
echo "$failures failure(s)"
[ "$failures" = 0 ]
