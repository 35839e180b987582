#!/bin/bash
# The keyboard through AT-SPI, as assistive technology meets it: run it through
# tests/desktop/run-desktop.sh under dbus-run-session. Turns accessibility on for the session
# (as a screen reader does), starts yad and the keyboard (qelvan_scan_driver: the program with
# switch scanning's highlight on request), and checks with an AT-SPI client that every control
# is found by name where it stands (on the composition board too), that the press actions of a key, a cell and Enter type into
# yad, that highlighted controls report "selected", that a toggle tells its new state when
# pressed, and that a client that listens and keeps what it read has the cells' names right
# after a hover, which tells no more than the title's new hint.
#
#   test-accessibility.sh SCAN_DRIVER TABLE_FOLDER
set -u
driver=$(realpath "$1")
tables=$(realpath "$2")
client="$(cd "$(dirname "$0")" && pwd)/atspi_client.py"
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-a11y.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"

step "accessibility on for the session"
. "$(dirname "$0")/atspi-session.sh"

step "start yad and the keyboard"
yad --entry --title=target --width=300 >"$work/target.out" 2>/dev/null &
pids+=($!)
yad=$(xdotool search --sync --name '^target$' | head -n1)
xdotool windowactivate --sync "$yad"
mkfifo "$work/in"
(cd "$work" && exec "$driver" <"$work/in") >"$work/qelvan.log" 2>&1 &
pids+=($!)
exec 5>"$work/in"  # held open: the keyboard's input stays open between requests
xdotool search --sync --onlyvisible --classname '^qelvan' >/dev/null
xdotool mousemove 1000 700  # away from the keyboard
settle 0.5

step "every control by name and role, where it stands"
python3 "$client" check || fail "the controls as AT-SPI sees them"

step "press actions: key 11, its first cell and Enter type into yad"
python3 "$client" press "$(python3 "$client" key 11)" || fail "key 11"
settle 0.5
cell=$(python3 "$client" cell 0)
[ -n "$cell" ] || fail "cell 0 has no name after key 11"
python3 "$client" press "$cell" || fail "cell 0"
settle 0.5
python3 "$client" press Enter || fail "Enter"
for _ in $(seq 50); do [ -s "$work/target.out" ] && break; sleep 0.1; done
text=$(cat "$work/target.out")
[ "$text" = "$cell" ] || fail "yad received '$text', want '$cell'"
echo "yad: '$text'"

step "switch scanning's highlight: the controls say they are selected"
out=$(python3 "$client" selected "$work/in") || fail "the highlight"
echo "$out"
import -window root "$shots/highlight.png"
chosen=$(echo "$out" | sed -n 's/^selected: //p')
events=$(echo "$out" | sed -n 's/^events: //p')
key=$(python3 "$client" key 11)
cell1=$(python3 "$client" cell 1)
[ -n "$cell1" ] || fail "cell 1 has no name"
for want in "$key" "空格" "$cell1"; do
    case "|$chosen|" in *"|$want|"*) ;; *) fail "$want is not selected: $chosen" ;; esac
    case "|$events|" in *"|$want|"*) ;; *) fail "no selected event for $want: $events" ;; esac
done
[ "$(echo "$chosen" | tr '|' '\n' | wc -l)" = 3 ] || fail "other controls selected: $chosen"

step "a toggle says its new state when pressed"
out=$(python3 "$client" heard 一級) || fail "the level toggle"
echo "$out"
[ "$(grep -cx "name changed" <<<"$out")" = 1 ] || fail "the level toggle's new name told $(grep -cx "name changed" <<<"$out") times"
grep -qx "name: 二級" <<<"$out" || fail "the level toggle is not called 二級"
grep -qx "checked: 1" <<<"$out" || fail "the level toggle was not told switched on"
python3 "$client" press 二級 >/dev/null || fail "the level toggle back"
settle 0.5

step "a hover: the change told, the cells' names right after it"
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --classname '^qelvan' | head -n1)")"
for key in 48 52; do
    out=$(python3 "$client" hover $((X + 216 + 32 * (key - 46) + 16)) $((Y + 32 + 16 * 6 + 8))) ||
        fail "hover onto key $key"
    echo "key $key: $(grep '^changes:' <<<"$out")"
    # The title's new hint is told; the 42 cells, new objects, tell nothing.
    changes=$(sed -n 's/^changes: //p' <<<"$out")
    [ "$changes" -le 2 ] || fail "the hover onto key $key told $changes changes"
    seen=$(sed -n 's/^cells: //p' <<<"$out" | cut -d'|' -f1-6)
    fresh=$(for i in 0 1 2 3 4 5; do python3 "$client" cell $i; done | paste -sd'|')
    [ "$seen" = "$fresh" ] || fail "after the hover onto key $key a listening client reads '$seen', not '$fresh'"
done
xdotool mousemove 1000 700
settle 0.3

step "the composition board, where it stands"
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --classname '^qelvan' | head -n1)")"
xdotool mousemove $((X + 216 + 32 * 4 + 16)) $((Y + 32 + 16 * 6 + 8))  # key 50
settle 0.3
xdotool click 3
settle 0.8
python3 "$client" check board || fail "the composition board as AT-SPI sees it"
# What stands under the pointer, found as a screen reader's mouse review finds it.
read -r sx sy < <(python3 "$client" where 發送)
found=$(python3 "$client" at "$sx" "$sy")
[ "$found" = 發送 ] || fail "at Send on the composition board a client finds '$found'"
echo PASS
