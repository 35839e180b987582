#!/bin/bash
# Runs a command as root inside a Debian 13 ("trixie") chroot that sees this source tree at the
# same path, so that the keyboard is built and tested against Debian 13's Qt, libX11, GNOME and
# KDE Plasma from a Debian 12 machine. The chroot is made once with debootstrap from the
# machine's own Debian mirror, then the project's install script puts in what the build and the
# tests need; it is kept for the next run.
#
#   tools/debian13.sh [COMMAND [ARGS...]]   (default: an interactive shell)
#   QELVAN_DEBIAN13_ROOT=DIR                where the chroot lives (default /var/tmp/qelvan-debian13)
#
# Needs root.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${QELVAN_DEBIAN13_ROOT:-/var/tmp/qelvan-debian13}
suite=trixie

[ "$(id -u)" = 0 ] || { echo "debian13.sh: needs root (debootstrap and chroot)" >&2; exit 1; }

# The machine's own mirror (deb822 or one-line sources), Debian's own when none is found.
mirror() {
    local m
    m=$( (cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true) |
        grep -o -m1 -E 'https?://[^ ]*/debian/?( |$)' | head -n 1 | tr -d ' ')
    echo "${m:-http://deb.debian.org/debian}"
}

if [ ! -e "$root/.qelvan-ready" ]; then
    command -v debootstrap >/dev/null || {
        DEBIAN_FRONTEND=noninteractive "$top/tools/apt-get.sh" install -y -qq --no-install-recommends debootstrap >/dev/null
    }
    # A half-made root from an interrupted run is made again, never with anything mounted in it.
    if [ -d "$root" ]; then
        if grep -q " $root/" /proc/mounts; then
            echo "debian13.sh: $root has mounts left; unmount them first" >&2
            exit 1
        fi
        rm -rf --one-file-system "$root"
    fi
    echo "== debootstrap $suite into $root"
    debootstrap --variant=minbase "$suite" "$root" "$(mirror)" >"${root%/}.debootstrap.log" 2>&1 || {
        tail -n 20 "${root%/}.debootstrap.log" >&2
        exit 1
    }
    # Packages installed in a chroot start no services; and dpkg need not sync each file to a
    # disk that holds nothing to keep (a thousand packages install in half the time).
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/qelvan-unsafe-io"
    touch "$root/.qelvan-ready"
fi

# The mounts live in a mount namespace of the command's own: they go when it ends, whatever
# ends it, and nothing mounted for it shows on the machine.
if [ "${QELVAN_DEBIAN13_NS:-}" != 1 ]; then
    QELVAN_DEBIAN13_NS=1 exec unshare --mount --propagation private "$0" "$@"
fi
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mount -t tmpfs -o mode=755 tmpfs "$root/run"
mkdir -p "$root$top"
mount --bind "$top" "$root$top"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

env_in=(env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
if [ $# -eq 0 ]; then set -- bash; fi
exec chroot "$root" "${env_in[@]}" bash -c 'cd "$0" && exec "$@"' "$top" "$@"
