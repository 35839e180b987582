#!/bin/bash
# test-monitors.sh QELVAN TABLES: the keyboard on two monitors of different sizes, in a headless
# sway with two outputs (run it through tests/desktop/run-sway.sh --outputs 2), which XWayland
# reports to the keyboard as two screens. In two layouts whose bounding box has a corner no
# monitor shows: the direct window starts wholly on one monitor, at the start place there, at
# 100 % and 200 %; a remembered place in the unseen corner comes back onto a monitor; a monitor
# switched off while the keyboard stands on it leaves the keyboard on the other.
set -u
qelvan=$1
tables=$2

command -v swaymsg >/dev/null || { echo "swaymsg is not installed; skipping" >&2; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }
[ -x /usr/bin/python3 ] || { echo "python3 is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-monitors.XXXXXX")
cp "$tables"/*.txt "$work"/
qpid=
cleanup() {
    [ -n "$qpid" ] && kill "$qpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok:   $*"; }

# arrange NAME "W H X Y" "W H X Y": the two outputs' sizes and places; waits until sway has them.
arrange() {
    layout=$1
    local one=($2) two=($3) i
    swaymsg -q "output HEADLESS-1 enable resolution ${one[0]}x${one[1]} position ${one[2]} ${one[3]}"
    swaymsg -q "output HEADLESS-2 enable resolution ${two[0]}x${two[1]} position ${two[2]} ${two[3]}"
    for ((i = 0; i < 100; i++)); do
        [ "$(monitors | sort)" = "$(printf '%s\n' "${one[*]}" "${two[*]}" | sort)" ] && return
        sleep 0.1
    done
    fail "$layout: sway did not take the layout: $(monitors | tr '\n' ';')"
}
# The active outputs, one a line: width height x y.
monitors() {
    swaymsg -t get_outputs | /usr/bin/python3 -c '
import json, sys
for o in json.load(sys.stdin):
    if o["active"]:
        r = o["rect"]
        print(r["width"], r["height"], r["x"], r["y"])'
}
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}
# The monitor wholly holding the window, as "width height x y"; empty when none does.
holding_monitor() {
    geometry "$1"
    monitors | while read -r w h x y; do
        [ "$WX" -ge "$x" ] && [ "$WY" -ge "$y" ] && [ $((WX + WW)) -le $((x + w)) ] &&
            [ $((WY + WH)) -le $((y + h)) ] && echo "$w $h $x $y" && break
    done
}

# start_keyboard [ARGS...]: a fresh keyboard with its own runtime, settings and data folders;
# the settings file is written before from $settings.
start_keyboard() {
    local home
    home=$(mktemp -d "$work/home.XXXXXX")
    mkdir -m 0700 "$home/run" "$home/config" "$home/data" "$home/config/qelvan"
    printf '%s' "${settings:-}" >"$home/config/qelvan/qelvan.conf"
    # The compositor's socket by its full path, as the runtime folder is the keyboard's own.
    (cd "$work" && WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" \
        XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" exec "$qelvan" "$@") >"$work/qelvan.log" 2>&1 &
    qpid=$!
    direct=
    local i
    for ((i = 0; i < 100; i++)); do
        direct=$(xdotool search --onlyvisible --classname '^qelvan$' 2>/dev/null | head -n1)
        [ -n "$direct" ] && break
        sleep 0.1
    done
    [ -n "$direct" ] || { fail "$layout: no keyboard window"; cat "$work/qelvan.log"; return 1; }
    sleep 0.5  # the window manager has placed it by now
}
stop_keyboard() {
    kill "$qpid" 2>/dev/null
    wait "$qpid" 2>/dev/null
    qpid=
}
# The start place on a monitor "width height x y", at 100 %: the start formula from the
# monitor's corner, in pixels (15 twips each, rounded).
start_place() {
    local w=$1 h=$2 x=$3 y=$4
    awk -v w="$w" -v h="$h" -v x="$x" -v y="$y" 'function r(v) { return v - int(v) == 0.5 ? (int(v) % 2 ? int(v) + 1 : int(v)) : int(v + 0.5) }
        BEGIN { l = r(15 * x + 1950 + 0.6 * 15 * (w - 800)); t = 15 * y + 5350 + 15 * (h - 600);
                print r(l / 15), r(t / 15) }'
}

check_start() {
    local scale on
    for scale in 1 2; do
        settings='' start_keyboard --scale "$scale" || continue
        on=$(holding_monitor "$direct")
        geometry "$direct"
        if [ -z "$on" ]; then
            fail "$layout at $scale: the keyboard at $WX,$WY (${WW}x$WH) is on no one monitor"
        elif [ "$scale" = 1 ] && [ "$(start_place $on)" != "$WX $WY" ]; then
            fail "$layout at $scale: at $WX,$WY, not at the start place $(start_place $on) of monitor $on"
        else
            pass "$layout at $scale: starts at $WX,$WY (${WW}x$WH), wholly on monitor $on"
        fi
        stop_keyboard
    done
}

# check_corner X Y: a remembered place in the unseen corner comes back onto a monitor.
check_corner() {
    settings=$(printf '[position]\ndirect="%s,%s"\n' "$1" "$2") start_keyboard || return
    local on
    on=$(holding_monitor "$direct")
    geometry "$direct"
    [ -n "$on" ] && pass "$layout: remembered at $1,$2 (no monitor there), shown at $WX,$WY on $on" ||
        fail "$layout: remembered at $1,$2, shown at $WX,$WY on no one monitor"
    stop_keyboard
}

# Side by side, top edges aligned: the unseen corner is right and below.
arrange side-by-side "1920 1080 0 0" "1280 720 1920 0"
check_start
check_corner 2500 900

# The small one, first, under the large one and moved right: unseen corners left and right of
# it.
arrange stacked "1280 720 640 1080" "1920 1080 0 0"
check_start
check_corner 100 1300

# wait_on_monitor "W H X Y": waits (bounded) until the keyboard stands wholly on that monitor.
wait_on_monitor() {
    local i
    for ((i = 0; i < 100; i++)); do
        on=$(holding_monitor "$direct")
        [ "$on" = "$1" ] && break
        sleep 0.1
    done
    geometry "$direct"
    [ "$on" = "$1" ]
}

# The second monitor changes under the keyboard standing on it: it gets smaller, then goes.
arrange side-by-side "1920 1080 0 0" "1280 720 1920 0"
if settings=$(printf '[position]\ndirect="2500,300"\n') start_keyboard; then
    wait_on_monitor "1280 720 1920 0" ||
        fail "the keyboard is not on the second monitor to begin with: $WX,$WY"
    swaymsg -q "output HEADLESS-2 resolution 800x600"
    wait_on_monitor "800 600 1920 0" &&
        pass "monitor 2 made smaller: the keyboard came to $WX,$WY, wholly on it" ||
        fail "monitor 2 made smaller: the keyboard stays at $WX,$WY (${WW}x$WH), on no one monitor"
    swaymsg -q "output HEADLESS-2 disable"
    if [ "$(monitors | wc -l)" -eq 2 ]; then
        # sway 1.7's headless outputs fail to commit a disable (sway 1.10 does it).
        echo "skip: this sway cannot switch a headless output off: $(sway --version)"
    else
        wait_on_monitor "1920 1080 0 0" &&
            pass "monitor 2 switched off: the keyboard came to $WX,$WY on monitor 1" ||
            fail "monitor 2 switched off: the keyboard stays at $WX,$WY (${WW}x$WH), on no monitor"
    fi
    kill -0 "$qpid" 2>/dev/null || fail "the keyboard ended when the monitor changed"
    stop_keyboard
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all monitor checks passed"
