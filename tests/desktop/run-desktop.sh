#!/bin/bash
# run-desktop.sh: runs a command on a private X desktop of its own.
#
#   tests/desktop/run-desktop.sh COMMAND [ARGS...]
#
# Starts Xvfb (1024x768x24, or QELVAN_SCREEN such as 1920x1080x24) on a free display number chosen by Xvfb itself, openbox as the
# window manager and, when QELVAN_WITH_TRAY=1, a trayer system tray; waits until each is ready,
# runs COMMAND with DISPLAY set to that desktop, and a runtime, configuration, data and cache
# folder and a home of its own, and tears everything down when the command ends or the script
# is interrupted. Exits with the command's status, or 77 (ctest's
# SKIP_RETURN_CODE) when Xvfb or openbox is not installed, or 1 when the desktop does not start.
# Nested use is fine: each call gets its own display.
set -u
# The tests check the grid of the tables themselves: the keyboard learns nothing in these
# sessions (the learning test turns it on for its own start).
export QELVAN_LEARNING=off

skip() { echo "run-desktop: $1 is not installed; skipping (tools/install-deps.sh installs it)" >&2; exit 77; }
command -v Xvfb >/dev/null || skip Xvfb
command -v openbox >/dev/null || skip openbox
command -v xprop >/dev/null || skip "xprop (x11-utils)"
if [ "${QELVAN_WITH_TRAY:-0}" = 1 ]; then command -v trayer >/dev/null || skip trayer; fi
if [ $# -eq 0 ]; then echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; fi

workdir=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-desktop.XXXXXX")
# A runtime folder (the single-instance lock), configuration, data and home of the desktop's
# own, and no bus of the caller's: a test never meets a keyboard the developer runs, nor
# another test, nor their settings or stored text.
mkdir -m 700 "$workdir/runtime" "$workdir/config" "$workdir/data" "$workdir/cache" "$workdir/home"
export XDG_RUNTIME_DIR="$workdir/runtime" XDG_CONFIG_HOME="$workdir/config"
export XDG_DATA_HOME="$workdir/data" XDG_CACHE_HOME="$workdir/cache" HOME="$workdir/home"
unset DBUS_SESSION_BUS_ADDRESS
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits up to $1 tenths of a second for the command in $2... to succeed.
wait_for() {
    local tries=$1
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# -displayfd: Xvfb picks a display number nobody holds and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${QELVAN_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$workdir/display" \
    2>"$workdir/xvfb.log" &
pids+=($!)
if ! wait_for 600 grep -q . "$workdir/display"; then
    echo "run-desktop: Xvfb did not start:" >&2
    cat "$workdir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$workdir/display")"
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
pids+=($!)
if ! wait_for 600 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
    echo "run-desktop: openbox did not start:" >&2
    cat "$workdir/openbox.log" >&2
    exit 1
fi

if [ "${QELVAN_WITH_TRAY:-0}" = 1 ]; then
    trayer --edge top --align right --widthtype pixel --width 120 --height 24 \
        >"$workdir/trayer.log" 2>&1 &
    pids+=($!)
    # trayer takes the tray selection before it shows its panel: a viewable panel means the
    # system tray is there.
    if ! wait_for 600 sh -c 'xwininfo -name panel | grep -q IsViewable'; then
        echo "run-desktop: trayer did not start:" >&2
        cat "$workdir/trayer.log" >&2
        exit 1
    fi
fi

# With job control on, the command does not start with SIGINT ignored, as background commands
# of a script otherwise do.
set -m
"$@" &
cmd=$!
set +m
pids+=($cmd)
wait "$cmd"
status=$?
exit "$status"
