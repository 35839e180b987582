#!/bin/sh
# Builds the keyboard against Debian 13 ("trixie": Qt 6.8, libX11 1.8.12, GNOME 48, KWin 6.3)
# in a chroot made by tools/debian13.sh, and runs the unit tests, the Debian package build and
# checks (dpkg-buildpackage, lintian, the packages installed and started) and the desktop tests
# there: X11, sway, GNOME, KWin and the accessibility bus, and the fuzzers for a moment. The
# Windows build runs on the machine's own Debian only. As root on Debian 12:
#
#   tools/test-debian13.sh
#
# The builds go to build-debian13 and build-debian13-fuzz in this tree; the chroot is kept for
# the next run.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" != --inside ]; then
    # The Debian packages are built from a clean export of the tree; the chroot sees the work
    # tree only, not its git metadata, so the export is made here.
    mkdir -p "$top/build-debian13"
    commit=$(git -C "$top" stash create) && [ -n "$commit" ] || commit=HEAD
    git -C "$top" archive "$commit" >"$top/build-debian13/source.tar"
    git -C "$top" rev-parse "$commit^{tree}" >"$top/build-debian13/source.tar.tree"
    exec "$top/tools/debian13.sh" "$top/tools/test-debian13.sh" --inside
fi

jobs=$(nproc)
echo "== Debian $(cat /etc/debian_version): installing what is missing"
"$top/tools/install-deps.sh"
build=$top/build-debian13
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DQELVAN_WERROR=ON -DQELVAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
cd "$build"
export QELVAN_SOURCE_ARCHIVE=$build/source.tar
ctest --output-on-failure -j"$jobs" -LE desktop
ctest --output-on-failure -L desktop -E win32
QELVAN_FUZZ_BUILD=$top/build-debian13-fuzz "$top/tools/fuzz.sh" 5   # the fuzzers link against Debian 13's clang runtime and run
