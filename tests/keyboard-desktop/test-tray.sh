#!/bin/bash
# Minimise into the tray and back, and the tray icon's menu (start at login, back to the start
# place), on a desktop with a system tray (run it through tests/desktop/run-desktop.sh with
# QELVAN_WITH_TRAY=1).
#
#   test-tray.sh QELVAN_BINARY TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-tray.XXXXXX")
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
trap 'kill $qpid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/qelvan.log" >&2; exit 1; }

shown() { xdotool search --onlyvisible --classname '^qelvan$' | grep -q "^$direct\$"; }
# Waits up to two seconds for the window to be shown ($1 = yes) or hidden ($1 = no).
expect_shown() {
    for _ in $(seq 20); do
        if shown; then [ "$1" = yes ] && return 0; else [ "$1" = no ] && return 0; fi
        sleep 0.1
    done
    fail "$2"
}

(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
# The keyboard's window, not its tray icon (shown from the start where there is a tray).
find_direct() {
    direct=
    for _ in $(seq 100); do
        direct=$(for w in $(xdotool search --onlyvisible --classname '^qelvan$'); do
            eval "$(xdotool getwindowgeometry --shell "$w")"; [ "$WIDTH" = 575 ] && echo "$w"; done | head -n1)
        [ -n "$direct" ] && return
        sleep 0.1
    done
    fail "no keyboard window"
}
find_direct
eval "$(xdotool getwindowgeometry --shell "$direct")"
xdotool mousemove $((X + 544)) $((Y + 16)); sleep 0.2; xdotool click 1   # minimise
expect_shown no "minimise did not hide the window"

# The tray icon is the keyboard's other visible window, inside the tray; ix, iy its middle.
find_icon() {
    icon=
    for _ in $(seq 30); do
        icon=$(xdotool search --onlyvisible --classname '^qelvan$' | grep -v "^$direct\$" | head -n1)
        [ -n "$icon" ] && break
        sleep 0.1
    done
    [ -n "$icon" ] || fail "no tray icon $1"
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    ix=$((X + WIDTH / 2)) iy=$((Y + HEIGHT / 2))
}
find_icon "after minimising"
tray_click() { xdotool mousemove "$ix" "$iy"; sleep 0.4; xdotool click "$1"; sleep 0.4; }

tray_click 1
expect_shown yes "the first tray click after minimising did not show the window"
tray_click 1
expect_shown no "a tray click did not hide the shown window"
# The right button opens the menu (size, dwell clicking, about, quit); Escape closes it.
visible_before=$(xdotool search --onlyvisible --classname '^qelvan$' | wc -l)
tray_click 3
expect_shown no "a right click on the tray icon changed something"
menu=no
for _ in $(seq 20); do
    [ "$(xdotool search --onlyvisible --classname '^qelvan$' | wc -l)" -gt "$visible_before" ] && menu=yes && break
    sleep 0.1
done
[ "$menu" = yes ] || fail "no menu on the tray icon's right button"
import -window root "${QELVAN_SHOTS:-$work}/tray-menu.png"
xdotool key Escape; sleep 0.4
tray_click 1
expect_shown yes "the tray did not show the window again"

# Start at login, chosen in the menu (its access key L): the entry starts this program on the
# set in use, marked as a start at login.
entry="$XDG_CONFIG_HOME/autostart/io.github.qelvan.Qelvan.desktop"
tray_click 3; sleep 0.3; xdotool key l
for _ in $(seq 30); do [ -e "$entry" ] && break; sleep 0.1; done
[ -e "$entry" ] || fail "開機時啟動 wrote no autostart entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
eval "set -- $exec_line"
[ "$#" = 4 ] && [ "$1" = "$qelvan" ] && [ "$2" = --tables ] && [ "$(realpath "$3")" = "$(realpath "$work")" ] &&
    [ "$4" = --at-login ] || fail "the entry runs '$exec_line'"
# Started at login while it runs already: it ends at once, with no box over the desktop.
windows_before=$(xdotool search --onlyvisible --classname '^qelvan$' | wc -l)
(cd / && timeout 20 "$@") >"$work/second.log" 2>&1 || fail "a second start at login ended with $?"
[ "$(xdotool search --onlyvisible --classname '^qelvan$' | wc -l)" = "$windows_before" ] ||
    fail "a second start at login showed a window"
# At the next login, the entry starts the keyboard on its set from anywhere.
kill "$qpid"; wait "$qpid" 2>/dev/null
for _ in $(seq 50); do shown || break; sleep 0.1; done
(cd / && exec "$@") >"$work/qelvan.log" 2>&1 &
qpid=$!
find_direct
eval "$(xdotool getwindowgeometry --shell "$direct")"
start_x=$X start_y=$Y
# Lost: moved away and minimised. 回到原位 in the menu (its access key H) shows it at its start
# place again.
xdotool windowmove "$direct" 3 5; sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$direct")"
xdotool mousemove $((X + 544)) $((Y + 16)); sleep 0.2; xdotool click 1   # minimise
expect_shown no "minimise did not hide the moved window"
find_icon "after minimising the moved window"
tray_click 3; sleep 0.3; xdotool key h
expect_shown yes "回到原位 did not show the minimised keyboard"
for _ in $(seq 30); do
    eval "$(xdotool getwindowgeometry --shell "$direct")"
    [ "$X $Y" = "$start_x $start_y" ] && break
    sleep 0.1
done
[ "$X $Y" = "$start_x $start_y" ] || fail "回到原位 put the keyboard at $X,$Y, not at its start place $start_x,$start_y"
# And chosen again in its menu, it no longer starts at login.
find_icon "after the start at login"
tray_click 3; sleep 0.3; xdotool key l
for _ in $(seq 30); do [ -e "$entry" ] || break; sleep 0.1; done
[ ! -e "$entry" ] || fail "開機時啟動 chosen again left the entry"
echo PASS
