#!/bin/sh
# apt-get that waits for the package locks instead of failing at once when another apt or dpkg
# holds them (another developer's install, unattended upgrades, a second test run in the same
# Debian 13 chroot):
#
#   tools/apt-get.sh ARGS...     (as apt-get ARGS...)
#   QELVAN_APT_LOCK_WAIT=SECONDS how long to wait for the locks (default 600)
#
# apt waits for dpkg's own lock when asked to (DPkg::Lock::Timeout); the lock of the package
# lists (apt-get update) and of the download cache it never waits for, so the command is run
# again while apt says one of those is held, until the time is up.
set -u
wait_s=${QELVAN_APT_LOCK_WAIT:-600}
deadline=$(($(date +%s) + wait_s))
err=$(mktemp "${TMPDIR:-/tmp}/qelvan-apt.XXXXXX")
trap 'rm -f "$err"' EXIT
told=0
while :; do
    apt-get -o DPkg::Lock::Timeout="$wait_s" "$@" 2>"$err"
    status=$?
    if [ "$status" != 0 ] && grep -q "Could not get lock" "$err" && [ "$(date +%s)" -lt "$deadline" ]; then
        if [ "$told" = 0 ]; then
            echo "apt-get.sh: $(grep -m1 "Could not get lock" "$err" | sed 's/^E: //'); waiting" >&2
            told=1
        fi
        sleep 2
        continue
    fi
    cat "$err" >&2
    exit "$status"
done
