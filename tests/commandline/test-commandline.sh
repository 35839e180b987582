#!/bin/sh
# test-commandline.sh QELVAN: runs the keyboard's command line with no display reachable and
# checks each answer's exit code and text; an abort in the toolkit (exit 134) fails every case.
qelvan=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect NAME CODE STREAM PATTERN [ENV=VALUE ...] -- ARGS...
expect() {
    name=$1 code=$2 stream=$3 pattern=$4
    shift 4
    envs=""
    while [ "$1" != "--" ]; do envs="$envs $1"; shift; done
    shift
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM \
        XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" $envs \
        "$qelvan" "$@" >"$work/out" 2>"$work/err")
    got=$?
    if [ "$got" != "$code" ]; then
        echo "FAIL $name: exit $got, expected $code"; cat "$work/out" "$work/err"; failed=1; return
    fi
    if ! grep -q -e "$pattern" "$work/$stream"; then
        echo "FAIL $name: $stream lacks '$pattern'"; cat "$work/out" "$work/err"; failed=1; return
    fi
    if [ "$code" != 0 ] && [ "$(wc -l <"$work/err")" != 1 ]; then
        echo "FAIL $name: expected one line on stderr"; cat "$work/err"; failed=1; return
    fi
    echo "ok   $name"
}

expect help            0 out '--scale'                       -- --help
expect version         0 out '^qelvan [0-9]'                 -- --version
expect wrong-option    2 err 'Unknown option'                -- --no-such-option
expect wrong-value     2 err 'scale'                         -- --scale 9
expect wrong-theme     2 err 'theme'                         -- --theme dark
expect no-display      1 err 'neither DISPLAY nor WAYLAND'   --
expect dead-x-display  1 err 'cannot open the X display :9876' DISPLAY=:9876 --
expect help-dead-x     0 out '--dwell'                       DISPLAY=:9876 -- --help
expect dead-wayland    1 err 'cannot connect to the Wayland'  WAYLAND_DISPLAY=qelvan-none --
# Nothing was left behind by the runs that ended early: no settings, no tables.
[ -z "$(ls "$work" | grep -v -e '^out$' -e '^err$')" ] || { echo "FAIL files left: $(ls "$work")"; failed=1; }

# Start at login, set from the command line (no display needed): the entry starts this program
# on the set given, and goes again with off; without a set to start there is no entry.
tables=$(cd "$(dirname "$0")/../keyboard-desktop/tables" && pwd)
entry="$work/config/autostart/io.github.qelvan.Qelvan.desktop"
expect login-wrong     2 err 'on or off'                     -- --start-at-login yes
expect login-no-tables 2 err 'no table set'                  -- --start-at-login on
[ ! -e "$entry" ] || { echo "FAIL an entry without a set"; failed=1; }
expect login-on        0 out 'starts at login'               -- --start-at-login on --tables "$tables"
if ! grep -qxF "Exec=\"$qelvan\" \"--tables\" \"$tables\" \"--at-login\"" "$entry"; then
    echo "FAIL login-on: the entry's Exec is not this program on $tables"; cat "$entry"; failed=1
elif command -v desktop-file-validate >/dev/null && ! desktop-file-validate "$entry"; then
    echo "FAIL login-on: the entry is not a valid desktop file"; failed=1
fi
expect login-off       0 out 'no longer'                     -- --start-at-login off
[ ! -e "$entry" ] || { echo "FAIL login-off left the entry"; failed=1; }
exit $failed
