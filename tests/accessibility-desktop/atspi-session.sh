# Sourced by the AT-SPI desktop tests, after test-steps.sh: skips when the AT-SPI client's
# Python bindings or the session bus are missing, and turns accessibility on for the session,
# as a screen reader does.

# Debian's own Python, which has the GObject bindings (another python3 may come first in PATH).
python3() { /usr/bin/python3 "$@"; }
python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    { echo "gir1.2-atspi-2.0 and python3-gi are not installed; skipping"; exit 77; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "no session bus; skipping"; exit 77; }
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null ||
    fail "the accessibility bus did not start"
