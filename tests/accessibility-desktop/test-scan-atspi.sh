#!/bin/bash
# Step scanning followed as a screen reader follows it: the keyboard runs with --scan step on
# the bundled tables, the test presses the two switches (right button: next, left: select) over
# the keyboard and reads where the scan is from the controls that report "selected" through
# AT-SPI, never from the screen. A character from the centre key and then the first of its
# phrases (the tail after it) reach yad. Run it through tests/desktop/run-desktop.sh under dbus-run-session.
#
#   test-scan-atspi.sh QELVAN_BINARY TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
client="$(cd "$(dirname "$0")" && pwd)/atspi_client.py"
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-scan-atspi.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"

. "$(dirname "$0")/atspi-session.sh"

yad --entry --title=target --width=300 >"$work/target.out" 2>/dev/null &
pids+=($!)
yad=$(xdotool search --sync --name '^target$' | head -n1)
xdotool windowactivate --sync "$yad"
(cd "$work" && exec "$qelvan" --scan step) >"$work/qelvan.log" 2>&1 &
pids+=($!)
direct=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$direct")"
xdotool mousemove $((X + 100)) $((Y + 100))  # the switches are the buttons over the keyboard
settle 0.5

now() { python3 "$client" now; }
cells() { for i in 0 1 2 3 4 5; do python3 "$client" cell $i; done | tr '\n' ' '; }
# Presses "next" until the scan is on exactly WANT (names joined by "|"), at most 30 times.
next_until() {
    local want=$1 what=$2 got
    for _ in $(seq 30); do
        got=$(now)
        [ "$got" = "$want" ] && return
        xdotool click 3
        settle 0.2
    done
    fail "the scan never came to $what; selected: $got"
}
# Presses "select"; the scan is then on a set that holds cell 0 (by its name then) and no more
# than MAX controls.
select_into() {
    local max=$1 what=$2 got first
    xdotool click 1
    settle 0.4
    got=$(now)
    first=$(python3 "$client" cell 0)
    case "|$got|" in *"|$first|"*) ;; *) fail "$what: $first is not selected: $got" ;; esac
    [ "$(tr '|' '\n' <<<"$got" | wc -l)" -le "$max" ] || fail "$what: too much selected: $got"
    echo "$what: $got"
}

step "the centre key, a stop of its own"
centre=$(python3 "$client" key 61)
next_until "$centre" "the centre key"
select_into 6 "its group's first row"
select_into 1 "the row's first cell"
character=$(python3 "$client" cell 0)
group=$(cells)
xdotool click 1   # types the character
settle 0.5

step "the phrase list comes first after a pick"
# The picked character stays on its cell; the tails of its phrases stand after it.
phrases=$(cells)
[ "$phrases" != "$group" ] || fail "the grid still shows the group after $character: $phrases"
tail=$(python3 "$client" cell 1)
echo "the grid after $character: $phrases"
home=$(now)
case "|$home|" in *"|$tail|"*) ;; *) fail "the scan is not on the grid after the pick: $home" ;; esac
select_into 6 "the grid's first row"
select_into 1 "the row's first cell"
next_until "$tail" "the first phrase tail"
xdotool click 1   # types the tail
settle 0.5
import -window root "$shots/scan-atspi.png"

python3 "$client" press Enter >/dev/null || fail "Enter"
for _ in $(seq 50); do [ -s "$work/target.out" ] && break; sleep 0.1; done
text=$(cat "$work/target.out")
[ "$text" = "$character$tail" ] || fail "yad received '$text', want '$character$tail'"
echo "yad: '$text'"
echo PASS
