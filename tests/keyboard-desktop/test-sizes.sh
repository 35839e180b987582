#!/bin/bash
# The keyboard at twice or three times its size (qelvan --scale Z), used with the pointer: a
# pick, a phrase, a take-back, the switch to the composition board and back. After every
# placement of the keyboard's own the pointer must be inside the control meant, and the text
# must reach yad. Run it through tests/desktop/run-desktop.sh with a screen large enough.
#
#   test-sizes.sh QELVAN_BINARY TABLE_FOLDER Z
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
Z=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-sizes.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"

geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT; }
# Controls of window $1 (the composition board's panel $2 unscaled pixels lower), scaled by Z:
# the rectangle in RX RY RW RH and its middle in PX PY.
rect() { RX=$((WX + $1 * Z)) RY=$((WY + $2 * Z)) RW=$(($3 * Z)) RH=$(($4 * Z)); PX=$((RX + RW / 2)) PY=$((RY + RH / 2)); }
key_rect() { geometry "$1"; local k=$3; rect $((216 + 32 * (k / 11))) $(($2 + 32 + 16 * (k % 11))) 33 17; }
cell_rect() { geometry "$1"; rect $((8 + 32 * ($3 % 6))) $(($2 + 40 + 24 * ($3 / 6))) 33 25; }
top_rect() { geometry "$1"; rect "$3" $(($2 + 8)) 16 17; }
point() { xdotool mousemove "$PX" "$PY"; settle 0.15; }
click_at() { point; xdotool click "${1:-1}"; settle; }
# The pointer comes inside the rectangle last computed: the keyboard places it once it has done
# what the click asked, which on a busy machine takes a while (up to 10 s here).
pointer_inside() {
    local tries=100
    while :; do
        eval "$(xdotool getmouselocation --shell)"
        [ "$X" -ge "$RX" ] && [ "$X" -lt $((RX + RW)) ] && [ "$Y" -ge "$RY" ] && [ "$Y" -lt $((RY + RH)) ] && return
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "$1: pointer at $X,$Y, not inside $RX,$RY ${RW}x$RH"
        sleep 0.1
    done
}

step "start at $Z times the size"
yad --entry --title=target --width=300 >"$work/target.out" 2>/dev/null &
pids+=($!)
yad=$(xdotool search --sync --name '^target$' | head -n1)
xdotool windowactivate --sync "$yad"
(cd "$work" && exec "$qelvan" --scale "$Z") >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
direct=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
settle 0.5
geometry "$direct"
[ "$WW $WH" = "$((575 * Z)) $((213 * Z))" ] || fail "direct window ${WW}x$WH at $Z times"
import -window root "$shots/size-$Z.png"

step "pick, phrase, take back"
top_rect "$direct" 0 216; PY=$((RY - 20)); point   # from above the keyboard onto its keys
key_rect "$direct" 0 10; point
xdotool click 1; settle
cell_rect "$direct" 0 20; pointer_inside "the key press"
cell_rect "$direct" 0 0; click_at          # 中
cell_rect "$direct" 0 3; click_at          # 華民國: the symbol page, pointer on its back cell
cell_rect "$direct" 0 20; pointer_inside "the phrase"
click_at 3                                 # takes 華民國 back

step "switch to the composition board and back"
key_rect "$direct" 0 50; point
xdotool click 3
for _ in $(seq 100); do
    board=$(xdotool search --onlyvisible --classname '^qelvan$' | grep -v "^$direct\$" | head -n1)
    [ -n "$board" ] && break
    sleep 0.1
done
[ -n "$board" ] || fail "the board was not shown"
key_rect "$board" 80 50; pointer_inside "the switch to the board"
[ "$(xdotool getactivewindow)" = "$yad" ] || fail "the switch took the focus from the application"
xdotool click 3
for _ in $(seq 100); do
    xdotool search --onlyvisible --classname '^qelvan$' | grep -q "^$direct\$" && break
    sleep 0.1
done
xdotool search --onlyvisible --classname '^qelvan$' | grep -q "^$direct\$" || fail "direct window not back"
key_rect "$direct" 0 50; pointer_inside "the switch back"

step "Enter: the text arrives"
top_rect "$direct" 0 440; click_at
for _ in $(seq 300); do [ -s "$work/target.out" ] && break; sleep 0.1; done
text=$(cat "$work/target.out")
[ "$text" = "中" ] || fail "target received '$text', want 中"
echo "target: '$text'"
echo PASS
