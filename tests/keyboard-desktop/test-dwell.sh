#!/bin/bash
# Dwell clicking (qelvan --dwell 800) with no button pressed at all: a character, one of its
# phrases, a take-back of the phrase (through the title's right-click mode), another phrase
# and Enter reach yad. Run it through tests/desktop/run-desktop.sh.
#
#   test-dwell.sh QELVAN_BINARY TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-dwell.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"

geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; WX=$X WY=$Y; }
key_point() { geometry "$1"; PX=$((WX + 216 + 32 * ($2 / 11) + 16)); PY=$((WY + 32 + 16 * ($2 % 11) + 8)); }
cell_point() { geometry "$1"; PX=$((WX + 8 + 32 * ($2 % 6) + 16)); PY=$((WY + 40 + 24 * ($2 / 6) + 12)); }
top_point() { geometry "$1"; PX=$((WX + $2 + 8)); PY=$((WY + 16)); }
# The hand comes to rest on the point (a last small movement there), and stays past the dwell.
rest() { xdotool mousemove $((PX - 6)) "$PY"; settle 0.05; xdotool mousemove "$PX" "$PY"; settle 1.3; }

yad --entry --title=target --width=300 >"$work/target.out" 2>/dev/null &
pids+=($!)
yad=$(xdotool search --sync --name '^target$' | head -n1)
xdotool windowactivate --sync "$yad"
(cd "$work" && exec "$qelvan" --dwell 800) >"$work/qelvan.log" 2>&1 &
pids+=($!)
direct=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
settle 0.5

step "a key, a character, a phrase"
top_point "$direct" 216; PY=$((PY - 40)); xdotool mousemove "$PX" "$PY"; settle 0.1
key_point "$direct" 10; rest                 # the key: the pointer goes to the grid
cell_point "$direct" 0; rest                 # 中
cell_point "$direct" 3; rest                 # 華民國
import -window root "$shots/dwell-phrase.png"
step "take the phrase back: the title, then the grid"
top_point "$direct" 100; rest
import -window root "$shots/dwell-right-armed.png"
cell_point "$direct" 5; rest
import -window root "$shots/dwell-undone.png"
step "another phrase, and Enter"
cell_point "$direct" 2; rest                 # 文
import -window root "$shots/dwell-again.png"
top_point "$direct" 440; rest
for _ in $(seq 50); do [ -s "$work/target.out" ] && break; sleep 0.1; done
text=$(cat "$work/target.out")
[ "$text" = "中文" ] || fail "target received '$text', want 中文"
echo "target: '$text'"
echo PASS
