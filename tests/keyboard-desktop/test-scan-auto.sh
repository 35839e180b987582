#!/bin/bash
# Auto scanning (qelvan --scan auto --scan-interval 2500) with one switch, the left button over
# the keyboard: the test watches the highlight move (the yellow rings of the controls)
# and presses when it is on the wanted one. A character, one of its phrases and Enter reach
# yad. Run it through tests/desktop/run-desktop.sh.
#
#   test-scan-auto.sh QELVAN_BINARY TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-scan-auto.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"

# Places on the direct window at 100 %, in pixels from its corner: left top right bottom.
key_rect() { echo $((216 + 32 * ($1 / 11))) $((32 + 16 * ($1 % 11))) $((248 + 32 * ($1 / 11))) $((48 + 16 * ($1 % 11))); }
cell_rect() { echo $((8 + 32 * ($1 % 6))) $((40 + 24 * ($1 / 6))) $((40 + 32 * ($1 % 6))) $((64 + 24 * ($1 / 6))); }
span() { # the rectangle holding two others
    local a b
    read -r -a a <<<"$1"
    read -r -a b <<<"$2"
    echo "${a[0]}" "${a[1]}" "${b[2]}" "${b[3]}"
}
# Whether the highlight is on the rectangle and stops at it. Each highlighted control carries
# its own ring, black outside and yellow inside: the yellow shows just inside the rectangle's
# left, right and top edges, and not just outside any of its four edges (where a neighbour
# would be highlighted too if the scan were on a larger group).
yellow='srgb(255,230,0)'
points() { # NAME X0 Y0 DX DY: six points from X0,Y0 in steps of DX,DY, as one -format group
    local i f=""
    for i in 0 1 2 3 4 5; do f="$f%[pixel:p{$(($2 + i * $4)),$(($3 + i * $5))}] "; done
    echo "$1=$f;"
}
# 0: framed, 1: not, 2: no picture to tell.
framed() {
    # Beside the first control's corner, away from the seams between controls.
    local l=$1 t=$2 r=$3 b=$4 x=$(($1 + 12)) y=$(($2 + 8))
    import -window "$direct" "$work/now.png" 2>/dev/null || return 2
    local seen
    seen=$(convert "$work/now.png" -format "$(points inleft $((l + 1)) $y 1 0)$(points inright $((r - 1)) $y -1 0)$(points intop $x $((t + 1)) 0 1)$(points outleft $((l - 1)) $y -1 0)$(points outright $((r + 1)) $y 1 0)$(points outtop $x $((t - 1)) 0 -1)$(points outbottom $x $((b + 1)) 0 1)" info:) || return 2
    local group
    for group in inleft inright intop; do
        grep -q "$group=[^;]*$yellow" <<<"$seen" || return 1
    done
    for group in outleft outright outtop outbottom; do
        ! grep -q "$group=[^;]*$yellow" <<<"$seen" || return 1
    done
}

# Waits for the frame to come to the rectangle, then presses the switch, but only when the
# frame is sure to stay there until the press reaches the keyboard: when it is known to have
# come less than interval - reach ago, reach being what a press may take to get there on a busy
# machine. It came after the last capture begun without it there or, on the first stop of a
# level, after the press that opened the level. A frame seen later than that, however long the
# captures take, is let go round again. Up to 120 s: the scan goes round a level three times
# (at most 15 stops) before it stops.
interval=2500 reach=1000 # ms
now_ms() {
    local us=${EPOCHREALTIME//[!0-9]/}
    echo $((us / 1000))
}
came_after= # ms; empty: not known
press_on() {
    local what=$1 until=$((SECONDS + 120)) began
    shift
    while [ "$SECONDS" -lt "$until" ]; do
        began=$(now_ms)
        framed "$@"
        case $? in
            0)
                if [ -n "$came_after" ] && [ $(($(now_ms) - came_after)) -lt $((interval - reach)) ]; then
                    came_after=$(now_ms) # the level the press opens comes after this
                    xdotool click 1
                    return
                fi
                came_after=
                ;;
            1) came_after=$began ;;
        esac
        sleep 0.05
    done
    fail "the frame never came to $what"
}

yad --entry --title=target --width=300 >"$work/target.out" 2>/dev/null &
pids+=($!)
yad=$(xdotool search --sync --name '^target$' | head -n1)
xdotool windowactivate --sync "$yad"
(cd "$work" && exec "$qelvan" --scan auto --scan-interval "$interval") >"$work/qelvan.log" 2>&1 &
pids+=($!)
direct=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$direct")"
xdotool mousemove $((X + 100)) $((Y + 100))   # anywhere over the keyboard

step "a key: the left block, its first column, key 10"
press_on "the left block" $(span "$(key_rect 0)" "$(key_rect 43)")
press_on "column 0" $(span "$(key_rect 0)" "$(key_rect 10)")
press_on "key 10" $(key_rect 10)
step "a character: the first row, its first cell"
press_on "row 0" $(span "$(cell_rect 0)" "$(cell_rect 5)")
press_on "cell 0" $(cell_rect 0)
step "a phrase from the phrase list, which comes first"
press_on "the grid" $(span "$(cell_rect 0)" "$(cell_rect 41)")
press_on "row 0" $(span "$(cell_rect 0)" "$(cell_rect 5)")
press_on "cell 3" $(cell_rect 3)
import -window root "$shots/scan-auto-phrase.png"
step "Enter from the edit row"
press_on "the edit row" 216 8 568 24
press_on "Enter" 440 8 472 24
for _ in $(seq 300); do [ -s "$work/target.out" ] && break; sleep 0.1; done
text=$(cat "$work/target.out")
[ "$text" = "中華民國" ] || fail "target received '$text', want 中華民國"
echo "target: '$text'"
echo PASS
