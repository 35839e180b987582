#!/bin/sh
# Installs what is missing, builds with warnings as errors, and runs every test: unit tests,
# the table checks, the desktop tests (each starts its own Xvfb and window manager), then the
# unit tests again under the address and undefined-behaviour sanitizers; then, on Debian 12, the
# build and the unit and desktop tests again against Debian 13 in a chroot (tools/test-debian13.sh).
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/tools/install-deps.sh"

cmake -S "$top" -B "$top/build-ci" -DCMAKE_BUILD_TYPE=Debug -DQELVAN_WERROR=ON >/dev/null
cmake --build "$top/build-ci" -j"$jobs"
(cd "$top/build-ci" && ctest --output-on-failure -j"$jobs" -LE desktop)
(cd "$top/build-ci" && ctest --output-on-failure -L desktop)

cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQELVAN_WERROR=ON -DQELVAN_SANITIZE=ON \
      -DQELVAN_BUILD_TOOLS=OFF -DQELVAN_BUILD_BENCH=OFF >/dev/null
# Only what the unit tests run: the sanitizer build is there for them alone.
cmake --build "$top/build-asan" -j"$jobs" --target qelvan_unit_tests
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$jobs" -L unit)
"$top/tools/fuzz.sh"   # libFuzzer on the table readers and the key-sequence parser, ~40 s
"$top/tools/windows/test-windows.sh"   # the Windows build, cross-built with mingw and tested under Wine
# Debian 13 (Qt 6.8, GNOME 48, KWin 6.3) beside the machine's Debian 12.
if [ "$(cut -d. -f1 /etc/debian_version)" = 12 ]; then "$top/tools/test-debian13.sh"; fi
