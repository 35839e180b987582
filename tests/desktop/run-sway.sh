#!/bin/bash
# run-sway.sh: runs a command in a private headless Wayland session of its own.
#
#   tests/desktop/run-sway.sh [--weston] COMMAND [ARGS...]
#   tests/desktop/run-sway.sh --fcitx5 ADDON_DIR COMMAND [ARGS...]
#   tests/desktop/run-sway.sh --outputs N COMMAND [ARGS...]
#
# Starts a headless sway (1280x720, XWayland on), or with --weston a headless Weston with
# XWayland, as an unprivileged user (nobody when run as root: sway refuses root, and XWayland
# accepts clients of its own user only), waits until it accepts clients, and runs COMMAND as
# that user with WAYLAND_DISPLAY, DISPLAY (XWayland), XDG_RUNTIME_DIR, HOME and, for sway,
# SWAYSOCK set. COMMAND and every ARG naming a file or folder are copied to a folder that user
# can read first (the build folder may not be). Exits with the command's status, or 77 (ctest's
# SKIP_RETURN_CODE) when the compositor or XWayland is not installed, or 1 when the session
# does not start. The session and everything started in it end with the command. With --fcitx5
# the user's input method is fcitx5 (sway's input-method protocol), with chewing active, on a
# session bus of its own, loading the keyboard's addon from ADDON_DIR (see session-user.sh);
# 77 when fcitx5 or fcitx5-chewing is not installed. With --outputs sway has N headless outputs
# (HEADLESS-1 ... HEADLESS-N, laid out side by side until COMMAND arranges them with swaymsg).
set -u
# The tests check the grid of the tables themselves: the keyboard learns nothing in these
# sessions (the learning test turns it on for its own start).
export QELVAN_LEARNING=off

compositor=sway
fcitx5_addon=
outputs=1
if [ "${1:-}" = --outputs ]; then
    outputs=$2
    shift 2
fi
if [ "${1:-}" = --fcitx5 ]; then
    fcitx5_addon=$2
    shift 2
fi
if [ "${1:-}" = --weston ]; then
    compositor=weston
    shift
fi
skip() { echo "run-sway: $1 is not installed; skipping (tools/install-deps.sh installs it)" >&2; exit 77; }
command -v "$compositor" >/dev/null || skip "$compositor"
command -v Xwayland >/dev/null || skip "Xwayland (xwayland)"
if [ -n "$fcitx5_addon" ]; then
    [ -x /usr/bin/fcitx5 ] || skip "fcitx5"
    ls /usr/lib/*/fcitx5/libchewing.so >/dev/null 2>&1 || skip "fcitx5-chewing"
    command -v dbus-daemon >/dev/null || skip dbus-daemon
fi
if [ $# -eq 0 ]; then echo "usage: $0 [--weston] COMMAND [ARGS...]" >&2; exit 2; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-wayland.XXXXXX")
. "$(dirname "$0")/session-user.sh"
prepare_session_user
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The session's own folders, and no bus of the caller's: a keyboard or an input method the
# developer runs is never met, nor its settings and lock.
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" XDG_SESSION_TYPE=wayland
export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache"
export NO_AT_BRIDGE=1 GTK_A11Y=none
if [ "$compositor" = sway ]; then
    printf 'output HEADLESS-1 resolution 1280x720\nxwayland enable\n' >"$work/sway.conf"
    WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=$outputs WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway -c "$work/sway.conf" >"$work/compositor.log" 2>&1 &
    pids+=($!)
else
    printf '[core]\nxwayland=true\n' >"$work/weston.ini"
    "${as_user[@]}" weston --backend=headless-backend.so --width=1280 --height=720 \
        --config="$work/weston.ini" --socket=wayland-1 >"$work/compositor.log" 2>&1 &
    pids+=($!)
fi
if ! wait_for 600 test -S "$work/run/wayland-1"; then
    echo "run-sway: $compositor did not start:" >&2
    cat "$work/compositor.log" >&2
    exit 1
fi
export WAYLAND_DISPLAY=wayland-1
if [ "$compositor" = sway ]; then
    if ! wait_for 600 sh -c "ls '$work'/run/sway-ipc.*.sock"; then
        echo "run-sway: sway's IPC socket did not appear" >&2
        exit 1
    fi
    SWAYSOCK=$(ls "$work"/run/sway-ipc.*.sock | head -n1)
    export SWAYSOCK
    # XWayland's display, as sway hands it to the programs it starts.
    "${as_user[@]}" swaymsg -q exec 'echo $DISPLAY > $XDG_RUNTIME_DIR/display'
    wait_for 600 grep -q . "$work/run/display" || { echo "run-sway: no X display" >&2; exit 1; }
    DISPLAY=$(head -n1 "$work/run/display")
else
    # Weston names XWayland's display in its log once the X socket is listening.
    if ! wait_for 600 grep -q "xserver listening on display" "$work/compositor.log"; then
        echo "run-sway: weston started no XWayland:" >&2
        cat "$work/compositor.log" >&2
        exit 1
    fi
    DISPLAY=$(grep -o "xserver listening on display :[0-9]*" "$work/compositor.log" | head -n1 |
        grep -o ':[0-9]*')
fi
export DISPLAY

if [ -n "$fcitx5_addon" ]; then
    start_session_bus || { echo "run-sway: no session bus" >&2; exit 1; }
    prepare_fcitx5_user "$fcitx5_addon"
    "${as_user[@]}" /usr/bin/fcitx5 >"$work/fcitx5.log" 2>&1 &
    pids+=($!)
    wait_for 600 fcitx5_answers || { echo "run-sway: fcitx5 did not start with the addon" >&2; cat "$work/fcitx5.log" >&2; exit 1; }
fi

# The command, with its file arguments where the user can read them.
run_as_session_user "$@"
exit $?
