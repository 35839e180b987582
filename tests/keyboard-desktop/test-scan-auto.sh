#!/bin/bash
# Auto scanning (qelvan --scan auto --scan-interval 1000) with one switch, the left button over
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
framed() {
    # Beside the first control's corner, away from the seams between controls.
    local l=$1 t=$2 r=$3 b=$4 x=$(($1 + 12)) y=$(($2 + 8))
    import -window "$direct" "$work/now.png" 2>/dev/null || return 1
    local seen
    seen=$(convert "$work/now.png" -format "$(points inleft $((l + 1)) $y 1 0)$(points inright $((r - 1)) $y -1 0)$(points intop $x $((t + 1)) 0 1)$(points outleft $((l - 1)) $y -1 0)$(points outright $((r + 1)) $y 1 0)$(points outtop $x $((t - 1)) 0 -1)$(points outbottom $x $((b + 1)) 0 1)" info:) || return 1
    local group
    for group in inleft inright intop; do
        grep -q "$group=[^;]*$yellow" <<<"$seen" || return 1
    done
    for group in outleft outright outtop outbottom; do
        ! grep -q "$group=[^;]*$yellow" <<<"$seen" || return 1
    done
}

# Waits (up to 30 s) for the frame to come to the rectangle, then presses the switch. Only a
# frame that has just arrived is pressed on, so the press lands well inside its interval: one
# not seen there the poll before, or the first stop of the level a press has just opened.
fresh=0
press_on() {
    local what=$1 before=1 until=$((SECONDS + 30))
    shift
    while [ "$SECONDS" -lt "$until" ]; do
        if framed "$@"; then
            if [ "$before" = 0 ] || [ "$fresh" = 1 ]; then
                xdotool click 1
                settle 0.3
                fresh=1
                return
            fi
        else
            before=0
        fi
        fresh=0
        sleep 0.05
    done
    fail "the frame never came to $what"
}

yad --entry --title=target --width=300 >"$work/target.out" 2>/dev/null &
pids+=($!)
yad=$(xdotool search --sync --name '^target$' | head -n1)
xdotool windowactivate --sync "$yad"
(cd "$work" && exec "$qelvan" --scan auto --scan-interval 1000) >"$work/qelvan.log" 2>&1 &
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
for _ in $(seq 50); do [ -s "$work/target.out" ] && break; sleep 0.1; done
text=$(cat "$work/target.out")
[ "$text" = "中華民國" ] || fail "target received '$text', want 中華民國"
echo "target: '$text'"
echo PASS
