#!/bin/bash
# run-kwin.sh: runs a command in a private headless KWin session (Wayland) of its own, with
# IBus and its Wayland frontend as KWin's input method, as KDE Plasma users set it up.
#
#   tests/desktop/run-kwin.sh [--ibus-engine NAME] [--no-input-method]
#                             COMMAND [ARGS...]
#   tests/desktop/run-kwin.sh --fcitx5 ADDON_DIR COMMAND [ARGS...]
#
# Starts a session bus, ibus-daemon (with xkb:us::eng, or the engine NAME, as the user's
# engine), then kwin_wayland
# --virtual (1280x800) with XWayland on sockets made here and /usr/libexec/ibus-wayland as its
# input method (none with --no-input-method, as for a user of another input method or none), as an unprivileged user (nobody when run as root).
# The applications menu is set up as Plasma's session has it (XDG_MENU_PREFIX=plasma-, and
# the menu file in the user's folder where plasma-workspace is not installed): KDE Frameworks 6
# know the installed applications, and so KWin the desktop files granting its restricted
# interfaces, only through that menu. kwin_wayland carries a file
# capability these sandboxes cannot grant, so a plain copy of it runs. Runs COMMAND as that
# user with WAYLAND_DISPLAY, DISPLAY, IBUS_ADDRESS, XDG_RUNTIME_DIR, HOME and
# DBUS_SESSION_BUS_ADDRESS set. With --fcitx5 the user's input method is fcitx5 instead (no
# IBus): KWin starts /usr/bin/fcitx5 as its input method, with chewing active, and fcitx5 loads
# the keyboard's addon from ADDON_DIR (the build's fcitx5 folder: addon-lib/ and
# fcitx5/addon/; an empty folder for a fcitx5 without it) beside its own. Exits with the command's status, 77 (ctest's SKIP_RETURN_CODE)
# when kwin_wayland, IBus, its Wayland frontend, XWayland or the engine is not installed, 1 when the
# session does not start.
set -u
# The tests check the grid of the tables themselves: the keyboard learns nothing in these
# sessions (the learning test turns it on for its own start).
export QELVAN_LEARNING=off

fcitx5_addon=
if [ "${1:-}" = --fcitx5 ]; then
    fcitx5_addon=$2
    shift 2
fi
engine=xkb:us::eng
if [ "${1:-}" = --ibus-engine ]; then
    engine=$2
    shift 2
fi
input_method=/usr/libexec/ibus-wayland
if [ "${1:-}" = --no-input-method ]; then
    input_method=
    shift
fi
skip() { echo "run-kwin: $1 is not installed; skipping (tools/install-deps.sh installs it)" >&2; exit 77; }
command -v kwin_wayland >/dev/null || skip "kwin_wayland (kwin-wayland)"
if [ -n "$fcitx5_addon" ]; then
    input_method=/usr/bin/fcitx5
    [ -x /usr/bin/fcitx5 ] || skip "fcitx5"
    ls /usr/lib/*/fcitx5/libchewing.so >/dev/null 2>&1 || skip "fcitx5-chewing"
else
    command -v ibus-daemon >/dev/null || skip "ibus-daemon (ibus)"
    [ -x /usr/libexec/ibus-wayland ] || skip "ibus-wayland"
    [[ $engine == xkb:* ]] || grep -qs "<name>$engine</name>" /usr/share/ibus/component/*.xml ||
        skip "the IBus engine $engine (ibus-$engine)"
fi
command -v Xwayland >/dev/null || skip "Xwayland (xwayland)"
command -v dbus-daemon >/dev/null || skip dbus-daemon
if [ $# -eq 0 ]; then echo "usage: $0 [--ibus-engine NAME] [--no-input-method] COMMAND [ARGS...]" >&2; exit 2; fi

[ -d /tmp/.X11-unix ] || { mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; }
# IBus names its address file after the machine id, which a fresh container may lack.
if [ ! -s /etc/machine-id ] && [ ! -s /var/lib/dbus/machine-id ]; then
    [ "$(id -u)" = 0 ] && command -v dbus-uuidgen >/dev/null && dbus-uuidgen --ensure=/etc/machine-id
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-kwin.XXXXXX")
. "$(dirname "$0")/session-user.sh"
prepare_session_user
cp /usr/bin/kwin_wayland "$work/bin/kwin_wayland" && chmod 755 "$work/bin/kwin_wayland"
# XWayland's display number, known once the launcher below holds its sockets.
n=
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in $(grep -lz "^XDG_RUNTIME_DIR=$work/run\$" /proc/[0-9]*/environ 2>/dev/null |
        cut -d/ -f3); do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    [ -n "$n" ] && rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

unset DISPLAY WAYLAND_DISPLAY XAUTHORITY IBUS_ADDRESS
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE NO_AT_BRIDGE=1 GTK_A11Y=none
export XDG_MENU_PREFIX=plasma-
if [ ! -e /etc/xdg/menus/plasma-applications.menu ]; then
    mkdir -p "$work/home/.config/menus"
    cat >"$work/home/.config/menus/plasma-applications.menu" <<'EOF'
<Menu>
  <Name>Applications</Name>
  <DefaultAppDirs/>
  <DefaultDirectoryDirs/>
  <Include><All/></Include>
</Menu>
EOF
    chown -R --reference="$work/home" "$work/home/.config"
fi

start_session_bus || { echo "run-kwin: no session bus" >&2; exit 1; }

# XWayland's sockets and lock file, on a free display number, handed to KWin once the input
# method is up. The number is taken by binding its sockets, so that a session started at the
# same moment (in a chroot too, whose files are not seen here but whose abstract sockets are)
# cannot take it as well; KWin starts when told to on the fifo, with the environment made by then.
mkfifo -m 644 "$work/kwin-go"
"${as_user[@]}" /usr/bin/python3 - "$work/run/display-number" "$work/kwin-go" "$work/bin/kwin_wayland" \
    "$input_method" >"$work/compositor.log" 2>&1 <<'EOF' &
import errno, os, socket, sys
number_file, go, kwin, input_method = sys.argv[1:5]
for number in range(50, 200):
    n = str(number)
    if os.path.exists("/tmp/.X%s-lock" % n) or os.path.exists("/tmp/.X11-unix/X" + n):
        continue
    sockets = []
    try:
        for path in ("\0/tmp/.X11-unix/X" + n, "/tmp/.X11-unix/X" + n):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sockets.append(s)
            s.bind(path)
            s.listen(16)
            os.set_inheritable(s.fileno(), True)
    except OSError as e:
        if e.errno != errno.EADDRINUSE:
            raise
        for s in sockets:
            s.close()
        continue
    break
else:
    sys.exit("no free X display number")
with open("/tmp/.X%s-lock" % n, "w") as lock:
    lock.write("%10d\n" % os.getpid())
with open(number_file + ".new", "w") as f:
    f.write(n + "\n")
os.rename(number_file + ".new", number_file)
with open(go) as f:
    f.readline()
with open(go + ".env") as f:
    env = dict(v.split("=", 1) for v in f.read().split("\0") if "=" in v)
args = [kwin, "--virtual", "--width", "1280", "--height", "800", "--socket", "wayland-qelvan",
        "--xwayland", "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities",
        "--xwayland-display", ":" + n]
if input_method:
    args += ["--inputmethod", input_method]
for s in sockets:
    args += ["--xwayland-fd", str(s.fileno())]
os.execve(kwin, args, env)
EOF
pids+=($!)
wait_for 600 test -s "$work/run/display-number" ||
    { echo "run-kwin: no X display number:" >&2; cat "$work/compositor.log" >&2; exit 1; }
n=$(cat "$work/run/display-number")

export DISPLAY=":$n" WAYLAND_DISPLAY=wayland-qelvan
if [ -n "$fcitx5_addon" ]; then
    prepare_fcitx5_user "$fcitx5_addon"
    # KWin 6 gives fake input (the tests' pointer) only past its permission checks.
    export KWIN_WAYLAND_NO_PERMISSION_CHECKS=1
else
# IBus first (KWin's input method connects to it); it must keep a parent.
"${as_user[@]}" ibus-daemon --panel disable --xim=false >"$work/ibus.log" 2>&1 &
pids+=($!)
address_file() { ls "$work"/home/.config/ibus/bus/*-unix-"$n" 2>/dev/null | head -n1; }
has_address() { [ -n "$(address_file)" ]; }
wait_for 600 has_address || { echo "run-kwin: IBus did not start" >&2; cat "$work/ibus.log" >&2; exit 1; }
IBUS_ADDRESS=$(sed -n 's/^IBUS_ADDRESS=//p' "$(address_file)")
export IBUS_ADDRESS
fi

env -0 >"$work/kwin-go.env" && chmod 644 "$work/kwin-go.env"
timeout 60 sh -c 'echo go >"$1"' sh "$work/kwin-go" ||
    { echo "run-kwin: KWin's launcher is gone:" >&2; cat "$work/compositor.log" >&2; exit 1; }
if ! wait_for 600 test -S "$work/run/wayland-qelvan"; then
    echo "run-kwin: kwin_wayland did not start:" >&2
    cat "$work/compositor.log" >&2
    exit 1
fi
wait_for 600 "${as_user[@]}" xprop -root _NET_SUPPORTING_WM_CHECK ||
    { echo "run-kwin: no XWayland" >&2; cat "$work/compositor.log" >&2; exit 1; }
# KWin starts its input method once XWayland runs.
ibus_wayland() {
    grep -lz "^XDG_RUNTIME_DIR=$work/run\$" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 |
        while read -r pid; do grep -qz ibus-wayland "/proc/$pid/cmdline" && echo "$pid"; done | grep -q .
}
if [ -n "$fcitx5_addon" ]; then
    # fcitx5 on the session bus with the keyboard's addon loaded (where ADDON_DIR has it).
    wait_for 600 fcitx5_answers || { echo "run-kwin: fcitx5 did not start with the addon" >&2; cat "$work/compositor.log" >&2; exit 1; }
else
[ -z "$input_method" ] || wait_for 600 ibus_wayland || echo "run-kwin: ibus-wayland did not start" >&2
# The user's engine (ibus also sets the X keymap, so once XWayland runs).
wait_for 600 "${as_user[@]}" ibus engine "$engine" || { echo "run-kwin: IBus has no engine" >&2; exit 1; }
user_engine() { [ "$("${as_user[@]}" ibus engine 2>/dev/null)" = "$engine" ]; }
wait_for 600 user_engine || { echo "run-kwin: IBus did not take $engine" >&2; exit 1; }
fi

# The command, with its file arguments where the user can read them.
run_as_session_user "$@"
exit $?
