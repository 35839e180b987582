#!/bin/bash
# Starts the keyboard in the bundled zhuyin set on a desktop of its own (run it through
# tests/desktop/run-desktop.sh), hovers the key captioned ㄓ and types its first character into
# yad, a real GTK application, with the pointer alone.
#
#   test-zhuyin.sh QELVAN_BINARY TABLE_FOLDER
#
# Screenshots go to $QELVAN_SHOTS when it is set.
set -u
export LC_ALL=C.UTF-8  # the tables are read character by character
qelvan=$(realpath "$1")
tables=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-zhuyin.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"

# Table file $1 as UTF-8 lines.
utf8() { iconv -f CP950 -t UTF-8 "$work/$1" | tr -d '\r'; }

step "find the key"
syllable=ㄓ
key=$(utf8 a3.txt | grep -m1 -n ":$syllable\$" | cut -d: -f1)
[ -n "$key" ] || fail "no key of the phonetic board I is captioned $syllable"
key=$((key - 1))
cells=$(utf8 a2.txt | grep -m1 "^$(printf %03d: "$key")")
char=${cells:4:1}
# The character's hint gives its reading first: ㄓ, then a tone mark or the example word, not
# another zhuyin letter (U+3105-U+3129).
reading=$(utf8 wttp.txt | grep -m1 "^$char")
reading=${reading:1}
rest=${reading#"$syllable"}
next=$(printf %d "'${rest:0:1}")
[ "$rest" != "$reading" ] && { [ "$next" -lt $((0x3105)) ] || [ "$next" -gt $((0x3129)) ]; } ||
    fail "key $key ($syllable) starts with $char, read '$reading'"
echo "key $key: $syllable, cell 0: $char ($reading)"

step "start the keyboard in the zhuyin set"
yad --entry --title=target --width=300 >"$work/target.out" 2>/dev/null &
pids+=($!)
yad=$(xdotool search --sync --name '^target$' | head -n1)
xdotool windowactivate --sync "$yad"
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$window" ] || fail "no keyboard window"
settle 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
WX=$X WY=$Y

step "hover the key, pick the character, press Enter"
# From outside the keyboard onto its keys (the target is captured), then onto the key: keys
# run down the columns of 11, 32 x 16 pixels from (216, 32); cells 32 x 24 from (8, 40).
xdotool mousemove $((WX + 100)) $((WY - 20)); settle 0.15
xdotool mousemove $((WX + 216 + 32 * (key / 11) + 16)) $((WY + 32 + 16 * (key % 11) + 8)); settle
import -window root "$shots/zhuyin-hover.png"
xdotool mousemove $((WX + 8 + 16)) $((WY + 40 + 12)); settle 0.15
xdotool click 1; settle
xdotool mousemove $((WX + 440 + 8)) $((WY + 8 + 8)); settle 0.15
xdotool click 1; settle                 # Enter: yad prints its text and ends
text=
for _ in $(seq 50); do
    text=$(cat "$work/target.out")
    [ -n "$text" ] && break
    sleep 0.1
done
[ "$text" = "$char" ] || fail "target received '$text', want $char"
echo "target: '$text'"
echo "PASS"
