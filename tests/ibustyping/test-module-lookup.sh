#!/bin/bash
# The IBus route's module is found beside the program's own folder, wherever the program is
# copied, and a program without it says so: the driver is copied to a folder of its own, first
# alone, then with the module where the keyboard looks for it. No IBus daemon answers here, so
# a loaded module reports that. Needs no display.
#
#   test-module-lookup.sh IBUS_DRIVER
set -u
driver=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-module.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/bin"
cp "$driver" "$work/bin/"
run() {
    env QT_QPA_PLATFORM=offscreen \
        IBUS_ADDRESS="unix:path=$work/no-ibus" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
        "$work/bin/$(basename "$driver")" 2>&1
}

said=$(run) && fail "the driver without its module succeeded: $said"
grep -q "IBus module is not installed" <<<"$said" || fail "without the module it said: $said"
echo "ok: without the module: $said"

# Copied as the Wayland session scripts copy a program for their user.
. "$(dirname "$0")/../desktop/session-user.sh"
copy_program_modules "$driver"
[ -n "$(find "$work/lib" -name 'qelvan-ibus.so' 2>/dev/null)" ] ||
    fail "no module folder beside $(dirname "$driver")"
said=$(run) && fail "the driver succeeded with no IBus daemon: $said"
grep -q "no IBus daemon answers" <<<"$said" || fail "with the module it said: $said"
echo "ok: with the module: $said"
