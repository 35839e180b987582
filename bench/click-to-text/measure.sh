#!/bin/bash
# measure.sh QELVAN GTK4_ENTRY TABLES ROUNDS BACKEND: inside a desktop session (run-desktop.sh,
# run-gnome.sh or run-kwin.sh), clicks a cell of the keyboard ROUNDS times over XTest
# (xdotool, straight into the keyboard's X11 window, as the X server sees a hand's click) and
# prints, one a line, the milliseconds from each click until a GTK 4 text field (GDK_BACKEND
# BACKEND: x11, or wayland for a native application) has the character. The times include
# starting xdotool (3-7 ms).
set -u
qelvan=$1 gtk4_entry=$2 tables=$3 rounds=$4 backend=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-click.XXXXXX")
cp "$tables"/*.txt "$work"/
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
GDK_BACKEND=$backend GSK_RENDERER=cairo /usr/bin/python3 "$gtk4_entry" target >/dev/null 2>"$work/changes" &
pids+=($!)
sleep 2
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
pids+=($!)
win=$(timeout 30 xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$win" ] || { echo "no keyboard window" >&2; cat "$work/qelvan.log" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
count() { grep -vc '^key ' "$work/changes"; }
# Each round from outside onto key 10 (the group of 中), a click, then a click on cell 0 (中).
for ((i = 0; i < rounds; i++)); do
    xdotool mousemove $((X + 200)) $((Y - 40)); sleep 0.2
    xdotool mousemove $((X + 216 + 16)) $((Y + 32 + 16 * 10 + 8)); sleep 0.2
    xdotool click 1; sleep 0.4
    xdotool mousemove $((X + 8 + 16)) $((Y + 40 + 12)); sleep 0.3
    before=$(count)
    t0=$(date +%s%3N)
    xdotool click 1
    for _ in $(seq 200); do [ "$(count)" -gt "$before" ] && break; sleep 0.005; done
    t1=$(grep -v '^key ' "$work/changes" | tail -n1 | cut -d' ' -f1)
    [ "$(count)" -gt "$before" ] && echo $((t1 - t0)) || echo "lost"
    sleep 0.3
done
