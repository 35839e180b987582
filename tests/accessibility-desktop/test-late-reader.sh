#!/bin/bash
# A screen reader turned on after the keyboard started, as when the keyboard starts at login
# and the user turns Orca on later: the keyboard becomes visible to it through AT-SPI, keeps
# its process, and a second turn does nothing more. Run it through tests/desktop/run-desktop.sh
# under dbus-run-session.
#
#   test-late-reader.sh QELVAN_BINARY TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
client="$(cd "$(dirname "$0")" && pwd)/atspi_client.py"
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-late-reader.XXXXXX")
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"

python3() { /usr/bin/python3 "$@"; }
python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    { echo "gir1.2-atspi-2.0 and python3-gi are not installed; skipping"; exit 77; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "no session bus; skipping"; exit 77; }
status() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties."$@"
}

step "the session's accessibility launcher runs, switched off, as at login"
[ "$(status Get org.a11y.Status IsEnabled)" = "(<false>,)" ] || fail "accessibility is on already"
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
xdotool search --sync --onlyvisible --classname '^qelvan$' >/dev/null
settle 1

step "the screen reader turns accessibility on"
status Set org.a11y.Status IsEnabled '<true>' >/dev/null || fail "the switch could not be set"
# The keyboard is found by a client of the accessibility bus, as a screen reader finds it.
name=
for _ in $(seq 20); do
    name=$(python3 "$client" key 61 2>/dev/null) && [ -n "$name" ] && break
    sleep 1
done
[ -n "$name" ] || fail "the keyboard never appeared on the accessibility bus"
echo "key 61: $name"
kill -0 "$qpid" 2>/dev/null || fail "the keyboard's process ended"
grep -q '^QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1$' <(tr '\0' '\n' <"/proc/$qpid/environ") ||
    echo "(the toolkit followed the switch by itself)"

step "switched off and on again: nothing more happens"
status Set org.a11y.Status IsEnabled '<false>' >/dev/null
status Set org.a11y.Status IsEnabled '<true>' >/dev/null
settle 3
[ "$(grep -c 'starting again' "$work/qelvan.log")" -le 1 ] || fail "started again twice"
kill -0 "$qpid" 2>/dev/null || fail "the keyboard's process ended"
python3 "$client" key 61 >/dev/null || fail "the keyboard left the accessibility bus"
echo PASS
