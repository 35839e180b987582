#!/bin/bash
# Starts the keyboard on the bundled Cantonese set with --tables on a desktop of its own (run it
# through tests/desktop/run-desktop.sh) and types into yad, a real GTK application, with the
# pointer alone: 嘅 from its key on the Jyutping board, then 佢哋喺度食緊嘢, each word a picked
# character and, where the set has the word, the phrase offered after it.
#
#   test-jyutping.sh QELVAN_BINARY TABLE_FOLDER
#
# Screenshots go to $QELVAN_SHOTS when it is set.
set -u
export LC_ALL=C.UTF-8  # the tables are read character by character
qelvan=$(realpath "$1")
tables=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-jyutping.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"

# Table file $1 as lines without the byte order mark and the CRs.
lines() { sed '1s/^\xEF\xBB\xBF//' "$tables/$1" | tr -d '\r'; }
lines a2.txt >"$work/a2"
lines a3.txt >"$work/a3"
lines wtt.txt >"$work/wtt"
lines wttp.txt >"$work/wttp"

# Where character $1 stands on the Jyutping board I (key 60 repeats the most used ones):
# sets key, cell and caption.
find_character() {
    local line
    key=$(grep -n -F "$1" "$work/a2" | grep -v ':060:' | head -n1 | cut -d: -f1)
    [ -n "$key" ] || fail "$1 is not on the Jyutping board I"
    key=$((key - 1))
    line=$(sed -n "$((key + 1))p" "$work/a2")
    local before=${line%%"$1"*}
    cell=$((${#before} - 4))
    caption=$(sed -n "$((key + 1))p" "$work/a3")
    caption=${caption:4}
}

# The cell of phrase $1 after its first character was picked on cell $2: the tails of the
# head's phrases fill the grid in order around the picked cell. Sets cell.
find_phrase() {
    local head=${1:0:1} n
    n=$(grep "^$head" "$work/wtt" | grep -n -x -F "$1" | head -n1 | cut -d: -f1)
    [ -n "$n" ] || fail "no phrase $1 after $head"
    cell=$((n - 1))
    [ "$cell" -ge "$2" ] && cell=$((cell + 1))
    [ "$cell" -lt 42 ] || fail "$1 is not among the phrases the grid shows after $head"
}

step "start the keyboard on the Cantonese set"
yad --entry --title=target --width=400 >"$work/target.out" 2>/dev/null &
pids+=($!)
yad=$(xdotool search --sync --name '^target$' | head -n1)
xdotool windowactivate --sync "$yad"
# Started elsewhere: the set comes from --tables, not from the working directory.
(cd "$work" && exec "$qelvan" --tables "$tables") >"$work/qelvan.log" 2>&1 &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$window" ] || fail "no keyboard window"
settle 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
WX=$X WY=$Y
# From outside the keyboard onto it: the target is captured.
xdotool mousemove $((WX + 100)) $((WY - 20)); settle 0.15

# Keys run down the columns of 11, 32 x 16 pixels from (216, 32); cells 32 x 24 from (8, 40).
hover_key() { xdotool mousemove $((WX + 216 + 32 * ($1 / 11) + 16)) $((WY + 32 + 16 * ($1 % 11) + 8)); settle; }
click_cell() {
    xdotool mousemove $((WX + 8 + 32 * ($1 % 6) + 16)) $((WY + 40 + 24 * ($1 / 6) + 12)); settle 0.15
    xdotool click 1; settle
}
# Picks character $1 from its key; with a phrase $2 that starts with it, picks that too.
type_word() {
    find_character "$1"
    local reading
    reading=$(grep -m1 "^$1" "$work/wttp")
    echo "$1: key $key (caption $caption), cell $cell; hint ${reading:1}"
    # A key of the Jyutping board (its caption a syllable; the table checks test which) and a
    # hint that reads the character in Jyutping.
    grep -qxE '[a-z]+[N+]?' <<<"$caption" || fail "key $key is captioned '$caption'"
    grep -qE '^[a-z]+[1-6]' <<<"${reading:1}" || fail "$1 is read '${reading:1}'"
    hover_key "$key"
    [ -n "${2:-}" ] || { click_cell "$cell"; return; }
    local picked=$cell
    click_cell "$picked"
    find_phrase "$2" "$picked"
    echo "  then $2 on cell $cell"
    click_cell "$cell"
}

step "type 嘅"
type_word 嘅
import -window root "$shots/jyutping-ge.png"

step "type 佢哋喺度食緊嘢 with picks and phrases"
type_word 佢 佢哋
type_word 喺 喺度
type_word 食 食緊
type_word 嘢
import -window root "$shots/jyutping-sentence.png"
xdotool mousemove $((WX + 440 + 8)) $((WY + 8 + 8)); settle 0.15
xdotool click 1; settle                 # Enter: yad prints its text and ends
text=
for _ in $(seq 50); do
    text=$(cat "$work/target.out")
    [ -n "$text" ] && break
    sleep 0.1
done
[ "$text" = "嘅佢哋喺度食緊嘢" ] || fail "target received '$text', want 嘅佢哋喺度食緊嘢"
echo "target: '$text'"
echo "PASS"
