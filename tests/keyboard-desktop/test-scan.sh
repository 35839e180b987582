#!/bin/bash
# Step scanning (qelvan --scan step --scan-key F9) with switch presses only: the right button
# over the keyboard moves the highlight on, the left button or F9 selects. A character, one of
# its phrases, a take-back of the phrase, another phrase and Enter reach yad; F9 never does.
# Run it through tests/desktop/run-desktop.sh.
#
#   test-scan.sh QELVAN_BINARY TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-scan.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"

# The switches: mouse buttons anywhere over the keyboard (here over the grid, which they must
# not click), and the switch key.
next() {
    local n=${1:-1}
    for _ in $(seq "$n"); do xdotool click 3; settle 0.05; done
}
select_() { xdotool click 1; settle 0.2; }
select_key() { xdotool key F9; settle 0.2; }

yad --entry --title=target --width=300 >"$work/target.out" 2>/dev/null &
pids+=($!)
yad=$(xdotool search --sync --name '^target$' | head -n1)
xdotool windowactivate --sync "$yad"
(cd "$work" && exec "$qelvan" --scan step --scan-key F9) >"$work/qelvan.log" 2>&1 &
pids+=($!)
direct=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
settle 0.5
eval "$(xdotool getwindowgeometry --shell "$direct")"
xdotool mousemove $((X + 40)) $((Y + 60))   # over cell 1
settle 0.2
import -window root "$shots/scan-home.png"

step "a key: the left block, its first column, key 10"
next 2; select_key             # home: grid, centre key, left block
select_                        # its first column
next 10; select_               # keys 0-9, then 10
import -window root "$shots/scan-key.png"
step "a character: the first row, its first cell"
select_; select_               # 中
step "a phrase: the phrase list comes first"
select_; select_; next 3; select_    # 華民國
import -window root "$shots/scan-phrase.png"
step "take the phrase back: the right-button actions, then take back"
next 6; select_; select_
import -window root "$shots/scan-undone.png"
step "another phrase, and Enter from the edit row"
select_; select_; next 2; select_    # 文
next 5; select_; next 7; select_     # the edit row: Esc ... Enter
for _ in $(seq 50); do [ -s "$work/target.out" ] && break; sleep 0.1; done
text=$(cat "$work/target.out")
[ "$text" = "中文" ] || fail "target received '$text', want 中文"
grep -q "not offered\|taken by another" "$work/qelvan.log" && fail "the switch key was not taken"
echo "target: '$text'"
echo PASS
