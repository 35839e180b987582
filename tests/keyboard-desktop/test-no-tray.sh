#!/bin/bash
# The minimise button on a desktop without a system tray: the keyboard becomes an ordinary
# minimised window, which the taskbar (here: an activation request, as a taskbar sends it)
# brings back as the keyboard it was. Run it through tests/desktop/run-desktop.sh.
#
#   test-no-tray.sh QELVAN_BINARY TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-notray.XXXXXX")
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
trap 'kill $qpid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/qelvan.log" >&2; exit 1; }

keyboard() { xdotool search --classname '^qelvan$' | while read -r w; do
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q "window state: $1" && echo "$w"; done | head -n1; }
# Waits up to three seconds for a keyboard window in WM_STATE $1 (Normal or Iconic).
wait_state() {
    for _ in $(seq 30); do
        win=$(keyboard "$1")
        [ -n "$win" ] && return 0
        sleep 0.1
    done
    fail "$2"
}

(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
direct=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$direct")"
x=$X y=$Y
xdotool mousemove $((X + 544)) $((Y + 16)); sleep 0.2; xdotool click 1   # minimise
wait_state Iconic "the minimise button did not minimise the window"
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR &&
    fail "the minimised keyboard is kept out of the taskbar"

xdotool windowactivate "$win" 2>/dev/null
wait_state Normal "the keyboard did not come back"
sleep 0.5
win=$(keyboard Normal)
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "back, but not on top"
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "back, but in the taskbar"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X $Y" = "$x $y" ] || fail "back at $X $Y, was at $x $y"
echo PASS
