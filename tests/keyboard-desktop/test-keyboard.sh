#!/bin/bash
# Uses the keyboard as a person would, on a desktop of its own (run it through
# tests/desktop/run-desktop.sh): types into yad, a real GTK application, with the pointer alone,
# and checks what the application received.
#
#   test-keyboard.sh QELVAN_BINARY TABLE_FOLDER
#
# Screenshots go to $QELVAN_SHOTS when it is set.
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-keyboard.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
# A session of its own: the single-instance lock lives in the runtime folder.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"

# Starts yad --entry titled $1; its text goes to $work/$1.out when Enter is pressed in it.
start_target() {
    yad --entry --title="$1" --width=300 >"$work/$1.out" 2>/dev/null &
    pids+=($!)
    xdotool search --sync --name "^$1\$" | head -n1
}
target_text() {
    local tries=50
    while [ ! -s "$work/$1.out" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    cat "$work/$1.out"
}

# Window geometry of a window id, in WX WY WW WH.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}
# Screen point of key 1000-1120, cell 0-41 or an edit key of the keyboard window $1 (its top
# panel shifted down by $2 pixels on the composition board).
key_point() { geometry "$1"; local k=$(($3 - 1000)); PX=$((WX + 216 + 32 * (k / 11) + 16)); PY=$((WY + $2 + 32 + 16 * (k % 11) + 8)); }
cell_point() { geometry "$1"; PX=$((WX + 8 + 32 * ($3 % 6) + 16)); PY=$((WY + $2 + 40 + 24 * ($3 / 6) + 12)); }
# Edit keys by their left edge in pixels: Esc 216, Backspace 248, Delete 280, level 312,
# scheme 336, Tab/Send 368, Space 408, Enter 440, arrows 472-520, minimise 536, close 552.
top_point() { geometry "$1"; PX=$((WX + $3 + 8)); PY=$((WY + $2 + 8 + 8)); }
# Moves onto a control from the keyboard's background, as a hand would, and clicks it.
point() { xdotool mousemove "$PX" "$PY"; settle 0.15; }
click_at() { point; xdotool click "${1:-1}"; settle; }

step "start"
yad1=$(start_target target-one)
xdotool windowactivate --sync "$yad1"
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
direct=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$direct" ] || fail "no keyboard window"
settle 0.5
geometry "$direct"
[ "$WX $WY $WW $WH" = "264 525 575 213" ] || fail "direct window at $WX $WY $WW $WH, want 264 525 575 213"
xprop -id "$direct" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "not always on top"
xprop -id "$direct" WM_CLASS | grep -q '"qelvan"' || fail "window class: $(xprop -id "$direct" WM_CLASS)"
import -window root "$shots/start.png"

step "a second start is refused and the first goes on"
(cd "$work" && exec "$qelvan") >"$work/second.log" 2>&1 &
second=$!
box=
for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name 'Qelvan' | grep -v "^$direct\$" | head -n1)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "no message box from the second start"
import -window root "$shots/second-start.png"
xdotool windowactivate --sync "$box" key Return
for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second copy did not end"
kill -0 "$qpid" || fail "the first copy ended"
xdotool windowactivate --sync "$yad1"

step "pick a character, a phrase and a symbol, take back twice"
top_point "$direct" 0 -100; point   # from outside the keyboard onto its keys: the target is captured
key_point "$direct" 0 1010; point
xdotool click 1; settle
eval "$(xdotool getmouselocation --shell)"
MX=$X MY=$Y
cell_point "$direct" 0 20
[ $((MX - PX)) -ge -16 ] && [ $((MX - PX)) -le 16 ] && [ $((MY - PY)) -ge -12 ] && [ $((MY - PY)) -le 12 ] ||
    fail "key press put the pointer at $MX,$MY, not on cell 20 at $PX,$PY"
cell_point "$direct" 0 0; click_at        # 中
cell_point "$direct" 0 3; click_at        # 華民國, then the symbol page
import -window root "$shots/symbol-page.png"
cell_point "$direct" 0 11; click_at       # + typed literally
cell_point "$direct" 0 5; click_at 3      # right clicks take back + and 華民國
click_at 3
cell_point "$direct" 0 2; click_at        # 文 from the association list again

step "edit keys: Backspace, Space clicked and held, Enter"
top_point "$direct" 0 248; click_at       # Backspace: 中
top_point "$direct" 0 408; point
# Six ordinary clicks, held as long as people hold them: one space each. Then a hold of 1.3 s:
# one space, and after the desktop's repeat delay (660 ms on Xvfb) one every 150 ms.
for i in 1 2 3 4 5 6; do xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.1; done
xdotool mousedown 1; sleep 1.3; xdotool mouseup 1; settle
top_point "$direct" 0 440; click_at       # Enter: yad prints its text and ends
text=$(target_text target-one)
[ -z "${text//[中 ]/}" ] && [ "${text:0:1}" = "中" ] || fail "target-one received '$text'"
spaces=$(( ${#text} - 1 ))
[ "$spaces" -ge 10 ] && [ "$spaces" -le 14 ] ||
    fail "target-one received $spaces spaces, want 6 for the clicks and 4 to 8 for the hold"
echo "target-one: '$text'"

step "switch to the composition board"
yad2=$(start_target target-two)
xdotool windowactivate --sync "$yad2"
key_point "$direct" 0 1010; point
xdotool click 3; settle 0.5
board=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ "$board" != "$direct" ] || fail "the direct window is still shown"
xdotool search --onlyvisible --classname '^qelvan$' | grep -q "^$direct\$" && fail "both windows shown"
geometry "$board"
[ "$WX $WY $WW $WH" = "264 445 575 293" ] || fail "board at $WX $WY $WW $WH, want 264 445 575 293"
[ "$(xdotool getactivewindow)" = "$yad2" ] || fail "the switch took the focus from the application"

step "compose on the board and send"
top_point "$board" 80 -100; point
key_point "$board" 80 1010; point
import -window root "$shots/board-hover.png"
cell_point "$board" 80 1; click_at        # 天
cell_point "$board" 80 0; click_at        # 下: 天下
top_point "$board" 80 408; click_at       # Space
top_point "$board" 80 248; click_at       # Backspace
import -window root "$shots/board-composed.png"
top_point "$board" 80 368; click_at; settle 0.3   # Send: 天下 into target-two
click_at 3                                        # put back: 天下 in the box again
click_at; settle 0.3                              # and send it again
# Typing on the real keyboard into the text box works too: click into it, type, send.
geometry "$board"
xdotool mousemove $((WX + 200)) $((WY + 40)); settle 0.1; xdotool click 1; settle
xdotool type --delay 30 "ok"; settle
top_point "$board" 80 368; click_at; settle 0.3

step "switch back and end target-two with the direct window's Enter"
key_point "$board" 80 1020; point
xdotool click 3; settle 0.5
xdotool search --onlyvisible --classname '^qelvan$' | grep -q "^$direct\$" || fail "direct window not shown again"
geometry "$direct"
[ "$WX $WY" = "264 525" ] || fail "direct window back at $WX $WY, want 264 525"
top_point "$direct" 0 -100; point
key_point "$direct" 0 1030; point
top_point "$direct" 0 440; click_at
text=$(target_text target-two)
[ "$text" = "天下天下ok" ] || fail "target-two received '$text', want 天下天下ok"
echo "target-two: '$text'"

step "send into a terminal: pasted with the terminal's own keys, whole"
# xterm takes Ctrl+V as a character for its program; it pastes with Shift+Insert.
LC_ALL=C.UTF-8 xterm -u8 -title term-target \
    -e sh -c 'IFS= read -r line; printf "%s" "$line" >"$0.part" && mv "$0.part" "$0"' "$work/term.out" &
pids+=($!)
term=$(xdotool search --sync --name '^term-target$' | head -n1)
xdotool windowactivate --sync "$term"
key_point "$direct" 0 1010; point
xdotool click 3; settle 0.5                        # to the board
board=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
top_point "$board" 80 -100; point
key_point "$board" 80 1010; point
cell_point "$board" 80 1; click_at                 # 天
cell_point "$board" 80 0; click_at                 # 下
top_point "$board" 80 368; click_at; settle 0.3    # Send
key_point "$board" 80 1020; point
xdotool click 3; settle 0.5                        # back to the direct window
top_point "$direct" 0 -100; point
top_point "$direct" 0 440; click_at                # Enter ends the terminal's line
for _ in $(seq 50); do [ -s "$work/term.out" ] && break; sleep 0.1; done
text=$(cat "$work/term.out" 2>/dev/null)
[ "$text" = "天下" ] || fail "the terminal received '$text', want 天下"
echo "terminal: '$text'"

step "drag by the background"
yad3=$(start_target target-three)
xdotool windowactivate --sync "$yad3"
geometry "$direct"
x0=$WX y0=$WY
xdotool mousemove $((WX + 4)) $((WY + 151)); settle 0.1
xdotool mousemove $((WX + 4)) $((WY + 150)); settle 0.1   # capture target-three
xdotool mousedown 1; settle 0.1
xdotool mousemove $((WX + 30)) $((WY + 120)); settle 0.1
xdotool mousemove $((WX + 54)) $((WY + 120)); settle 0.1
xdotool mouseup 1; settle 0.3
geometry "$direct"
[ "$WX $WY" = "$((x0 + 50)) $((y0 - 30))" ] || fail "dragged to $WX $WY, want $((x0 + 50)) $((y0 - 30))"
[ "$(xdotool getactivewindow)" = "$yad3" ] || fail "target not active after the drag"

step "close"
top_point "$direct" 0 552; click_at
for _ in $(seq 30); do kill -0 "$qpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$qpid" 2>/dev/null && fail "close did not end the program"
step "a table that cannot be read stops the start with a message"
broken="$work/broken"
mkdir -p "$broken/wtt.txt"
(cd "$broken" && exec "$qelvan") >"$work/broken.log" 2>&1 &
bpid=$!
box=
for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name 'Qelvan' | head -n1)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "no message for the unreadable table"
eval "$(xdotool getwindowgeometry --shell "$box")"
[ "$WIDTH" -lt 575 ] || fail "a keyboard window showed instead of the message"
xdotool windowactivate --sync "$box" key Return
wait "$bpid"
status=$?
[ "$status" -ne 0 ] || fail "exit status 0 after an unreadable table"
grep -q "wtt.txt" "$work/broken.log" || fail "standard error does not name the file: $(cat "$work/broken.log")"
echo "unreadable table: status $status, $(grep wtt.txt "$work/broken.log")"
echo "PASS"
