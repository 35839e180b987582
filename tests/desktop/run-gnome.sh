#!/bin/bash
# run-gnome.sh: runs a command in a private headless GNOME Shell session (Wayland) of its own.
#
#   tests/desktop/run-gnome.sh [--ibus-engine NAME] COMMAND [ARGS...]
#
# Starts a session bus and a stand-in system bus of its own, then gnome-shell --headless on a
# 1280x800 virtual monitor with XWayland, as an unprivileged user (nobody when run as root),
# with a test-only extension that lets org.gnome.Shell.Eval run code. gnome-shell starts IBus
# itself; --ibus-engine makes the IBus engine NAME the user's
# only input source (as a user of ibus-chewing has it), xkb:us::eng otherwise. Waits until the shell answers, its overview is hidden, a virtual keyboard and a
# virtual pointer exist (the seat needs a keyboard before applications get text input; the
# pointer gives clicks: see gnome_click below), XWayland runs and IBus has a global engine.
# Runs COMMAND as that user with WAYLAND_DISPLAY, DISPLAY, XAUTHORITY, XDG_RUNTIME_DIR, HOME
# and DBUS_SESSION_BUS_ADDRESS set, and QELVAN_GNOME_EVAL naming a script that runs its
# argument in the shell. Exits with the command's status, 77 (ctest's SKIP_RETURN_CODE) when
# gnome-shell, IBus, XWayland or the engine is not installed, 1 when the session does not start.
set -u
# The tests check the grid of the tables themselves: the keyboard learns nothing in these
# sessions (the learning test turns it on for its own start).
export QELVAN_LEARNING=off
args=("$@")  # for a second start, when gnome-shell dies while the session comes up

engine=
if [ "${1:-}" = --ibus-engine ]; then
    engine=$2
    shift 2
fi
skip() { echo "run-gnome: $1 is not installed; skipping (tools/install-deps.sh installs it)" >&2; exit 77; }
command -v gnome-shell >/dev/null || skip gnome-shell
command -v ibus-daemon >/dev/null || skip "ibus-daemon (ibus)"
command -v Xwayland >/dev/null || skip "Xwayland (xwayland)"
command -v dbus-daemon >/dev/null || skip dbus-daemon
command -v gdbus >/dev/null || skip "gdbus (libglib2.0-bin)"
[ -z "$engine" ] || grep -qs "<name>$engine</name>" /usr/share/ibus/component/*.xml ||
    skip "the IBus engine $engine (ibus-$engine)"
if [ $# -eq 0 ]; then echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; fi

# mutter aborts when it must create the X socket folder itself.
[ -d /tmp/.X11-unix ] || { mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix; }
# IBus names its address file after the machine id, which a fresh container may lack.
if [ ! -s /etc/machine-id ] && [ ! -s /var/lib/dbus/machine-id ]; then
    [ "$(id -u)" = 0 ] && command -v dbus-uuidgen >/dev/null && dbus-uuidgen --ensure=/etc/machine-id
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-gnome.XXXXXX")
. "$(dirname "$0")/session-user.sh"
prepare_session_user
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    # What gnome-shell started (IBus, XWayland) is not ours as a child: found by the session's
    # runtime folder in its environment.
    for pid in $(grep -lz "^XDG_RUNTIME_DIR=$work/run\$" /proc/[0-9]*/environ 2>/dev/null |
        cut -d/ -f3); do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    sleep 0.2
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME NO_AT_BRIDGE=1 GTK_A11Y=none

# Two buses with every call allowed: the session's and a stand-in for the system's.
for bus in session system; do
    cat >"$work/$bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$bus</type>
  <listen>unix:path=$work/run/$bus-bus</listen>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
EOF
    chmod 644 "$work/$bus.conf"
    "${as_user[@]}" dbus-daemon --config-file="$work/$bus.conf" --nofork --nopidfile \
        >"$work/$bus-bus.log" 2>&1 &
    pids+=($!)
done
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/session-bus"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/run/system-bus"
wait_for 600 test -S "$work/run/session-bus" || { echo "run-gnome: no session bus" >&2; exit 1; }
wait_for 600 test -S "$work/run/system-bus" || { echo "run-gnome: no system bus" >&2; exit 1; }

# The test-only extension that allows Eval: an ES module with a default-exported class from
# GNOME 45 on, the older form with init() before.
ext="$work/home/.local/share/gnome-shell/extensions/qelvan-test@qelvan"
"${as_user[@]}" mkdir -p "$ext"
"${as_user[@]}" sh -c "cat > '$ext/metadata.json'" <<'EOF'
{"uuid": "qelvan-test@qelvan", "name": "Qelvan test", "description": "Lets tests drive the shell", "shell-version": ["43", "44", "45", "46", "47", "48", "49"]}
EOF
shell_major=$(gnome-shell --version | grep -o '[0-9]\+' | head -n 1)
if [ "${shell_major:-0}" -ge 45 ]; then
    "${as_user[@]}" sh -c "cat > '$ext/extension.js'" <<'EOF'
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
export default class QelvanTest extends Extension {
    enable() { global.context.unsafe_mode = true; }
    disable() {}
}
EOF
else
    "${as_user[@]}" sh -c "cat > '$ext/extension.js'" <<'EOF'
function init() {}
function enable() { global.context.unsafe_mode = true; }
function disable() {}
EOF
fi
"${as_user[@]}" gsettings set org.gnome.shell enabled-extensions "['qelvan-test@qelvan']"
"${as_user[@]}" gsettings set org.gnome.shell disable-extension-version-validation true
"${as_user[@]}" gsettings set org.gnome.desktop.interface enable-animations false
[ -z "$engine" ] ||
    "${as_user[@]}" gsettings set org.gnome.desktop.input-sources sources "[('ibus', '$engine')]"

RUNNING_UNDER_GDM=1 "${as_user[@]}" gnome-shell --headless --wayland --virtual-monitor 1280x800 \
    --wayland-display=wayland-qelvan >"$work/compositor.log" 2>&1 &
pids+=($!)
shell=$!
export WAYLAND_DISPLAY=wayland-qelvan
# The session did not come up. GNOME Shell 43 sometimes crashes while it starts on a busy
# machine (a segmentation fault after "GNOME Shell started"): then the session starts once
# more, from the beginning; any other failure ends the run.
start_failed() {
    echo "run-gnome: $1" >&2
    if ! kill -0 "$shell" 2>/dev/null && [ -z "${QELVAN_GNOME_AGAIN:-}" ]; then
        echo "run-gnome: gnome-shell ended while the session started; starting it once more:" >&2
        tail -n 5 "$work/compositor.log" >&2
        trap - EXIT
        cleanup
        QELVAN_GNOME_AGAIN=1 exec "$0" "${args[@]}"
    fi
    cat "$work/compositor.log" >&2
    exit 1
}
# As wait_for, but it gives up at once when gnome-shell has ended.
session_wait() {
    local tries=$1
    shift
    while [ "$tries" -gt 0 ]; do
        "$@" >/dev/null 2>&1 && return 0
        kill -0 "$shell" 2>/dev/null || return 1
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# The shell's Eval, as a script the command can call: prints the result, fails on an error.
cat >"$work/bin/gnome-eval" <<'EOF'
#!/bin/sh
out=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Eval "$1" 2>&1) || { echo "$out" >&2; exit 1; }
case $out in "(true, "*) ;; *) echo "$out" >&2; exit 1 ;; esac
echo "$out" | sed -e "s/^(true, '//" -e "s/')\$//" -e 's/^"//' -e 's/"$//'
EOF
chmod 755 "$work/bin/gnome-eval"
export QELVAN_GNOME_EVAL="$work/bin/gnome-eval"
eval_js() { "${as_user[@]}" "$QELVAN_GNOME_EVAL" "$1"; }

session_wait 600 eval_js 1 || start_failed "gnome-shell did not answer"
devices='const {Clutter} = imports.gi; const seat = Clutter.get_default_backend().get_default_seat();
if (!global._qelvanKeyboard) global._qelvanKeyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
if (!global._qelvanPointer) global._qelvanPointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
Main.overview.hide(); "ready"'
eval_js "$devices" >/dev/null || start_failed "no virtual devices"
# XWayland's display and cookie, from the shell (stale files in the runtime folder mislead).
x_env() {
    DISPLAY=$(eval_js 'imports.gi.GLib.getenv("DISPLAY")') &&
        XAUTHORITY=$(eval_js 'imports.gi.GLib.getenv("XAUTHORITY")') &&
        [ -n "$DISPLAY" ] && [ "$DISPLAY" != null ]
}
session_wait 600 x_env || start_failed "no XWayland"
x_env
export DISPLAY XAUTHORITY
# IBus is ready once it has the user's engine.
ibus_ready() {
    local now
    now=$("${as_user[@]}" env DISPLAY="$DISPLAY" ibus engine 2>/dev/null)
    if [ -n "$engine" ]; then [ "$now" = "$engine" ]; else [[ $now == xkb:* ]]; fi
}
session_wait 600 ibus_ready || start_failed "IBus did not start"
eval_js 'Main.overview.hide(); 1' >/dev/null  # Main: in Eval's scope on GNOME 43 to 48

# The command, with its file arguments where the user can read them.
run_as_session_user "$@"
exit $?
