#!/bin/bash
# The keyboard learns as it is used: a short text typed twice into yad (GTK) with the pointer,
# the grid read through AT-SPI as a screen reader reads it. The second time needs fewer trips to
# the key panel, and the field holds exactly the text both times. Runs through
# tests/desktop/run-desktop.sh dbus-run-session --.
#
#   test-learn-desktop.sh QELVAN TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-learn.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$here/../desktop/test-steps.sh"
. "$here/../accessibility-desktop/atspi-session.sh"

text='我們的學校在山邊，我們的學校很大。'

step "start yad and the keyboard"
yad --entry --title=target --width=400 >"$work/target.out" 2>/dev/null &
pids+=($!)
yad=$(xdotool search --sync --name '^target$' | head -n1)
xdotool windowactivate --sync "$yad"
(exec "$qelvan" --learning on --tables "$tables") >"$work/qelvan.log" 2>&1 &
pids+=($!)
xdotool search --sync --onlyvisible --classname '^qelvan$' >/dev/null
settle 0.5

step "first pass"
first=$(python3 "$here/learn_user.py" "$tables" "$text") || fail "the first pass"
echo "$first"

step "the field emptied, second pass"
xdotool windowactivate --sync "$yad" key ctrl+a BackSpace
settle 0.5
second=$(python3 "$here/learn_user.py" "$tables" "$text") || fail "the second pass"
echo "$second"
import -window root "$shots/second-pass.png"
v1=$(echo "$first" | sed -n 's/^visits \([0-9]*\).*/\1/p')
v2=$(echo "$second" | sed -n 's/^visits \([0-9]*\).*/\1/p')
[ "$v2" -lt "$v1" ] || fail "the second pass took $v2 key visits, the first $v1"

step "what was learned is kept for the user alone"
xdotool windowactivate --sync "$yad" key Return
for _ in $(seq 100); do [ -s "$work/target.out" ] && break; sleep 0.1; done
[ "$(cat "$work/target.out")" = "$text" ] || fail "yad received '$(cat "$work/target.out")'"
file="$XDG_DATA_HOME/qelvan/learned-words.txt"
for _ in $(seq 100); do [ -s "$file" ] && break; sleep 0.1; done
[ "$(stat -c %a "$file")" = 600 ] || fail "the learned words are not the user's alone: $(stat -c %a "$file")"
grep -q '學校' "$file" || fail "学校 was not learned: $(head -c 300 "$file")"
echo "ok: $v1 visits, then $v2"
