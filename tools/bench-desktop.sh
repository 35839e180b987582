#!/bin/bash
# Measures the keyboard as a user meets it, on private X desktops (Xvfb and openbox, through
# tests/desktop/run-desktop.sh) and with the bundled tables, against a bare Qt window, xvkbd
# and onboard:
#   - launch until the window is mapped, and resident memory a second later, each program in
#     turn, several rounds (a D-Bus session runs for all of them: onboard needs one, and a
#     desktop session always has one); for the keyboard also the first pointer movement onto a
#     key until the grid shows the group on the screen, a movement from key to key, and the
#     memory once the composition board exists and once it has been shown;
#   - a click on a cell until a Qt line edit in another process has the character, and a
#     four-character phrase, against the keyboard's 0.046 s pause;
#   - the key and cell hover handlers in microseconds (Google Benchmark, fake desktop), the cell
#     hover also with a 20,000-line hint list.
#
#   tools/bench-desktop.sh [ROUNDS]     default 9
#   QELVAN_BENCH_LEARNED=N              the keyboard starts with N learned entries (words and
#                                       what followed them) in a data folder of the bench's own
#
# Builds a release build in build-bench. The peers are measured when installed
# (apt-get install xvkbd onboard); they are not needed for anything else.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-9}
build=$top/build-bench
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQELVAN_BUILD_TESTS=OFF \
    -DQELVAN_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target qelvan qelvan_bench_desktop qelvan_echo_target \
    qelvan_bare_window qelvan_bench_handlers >/dev/null

# A bare Qt window first: what any Qt program pays before it does anything of its own.
peers=("$build/bench/desktop/qelvan_bare_window")
for p in xvkbd onboard; do
    if command -v "$p" >/dev/null; then peers+=("$p"); else echo "($p is not installed: not compared)"; fi
done
# The single-instance lock of the keyboard lives here: in memory, as a desktop session's runtime
# folder is (a lock file on a disk costs the start a synchronous write).
export XDG_RUNTIME_DIR
runtime_parent=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && runtime_parent=/dev/shm
XDG_RUNTIME_DIR=$(mktemp -d "$runtime_parent/qelvan-bench.XXXXXX")
chmod 700 "$XDG_RUNTIME_DIR"
# Learned words: none, or as many as asked, in a data folder of the bench's own.
export XDG_DATA_HOME="$XDG_RUNTIME_DIR/data"
mkdir -p -m 700 "$XDG_DATA_HOME/qelvan"
if [ -n "${QELVAN_BENCH_LEARNED:-}" ]; then
    "$top/tools/learned-store-sample.py" "$top/tables" "$QELVAN_BENCH_LEARNED" \
        >"$XDG_DATA_HOME/qelvan/learned-words.txt"
    echo "== $(wc -l <"$XDG_DATA_HOME/qelvan/learned-words.txt") lines of learned words"
fi
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
desktop="$top/tests/desktop/run-desktop.sh"
quiet() { grep -v -E '^(dbus-daemon|SpiRegistry)' || true; }

echo "== machine: $(nproc) cores, $(uname -r), load $(cut -d' ' -f1-3 /proc/loadavg)"
"$desktop" dbus-run-session -- "$build/bench/desktop/qelvan_bench_desktop" launch "$rounds" \
    "$build/src/qelvan" "$top/tables" "${peers[@]}" 2>&1 | quiet
"$desktop" dbus-run-session -- "$build/bench/desktop/qelvan_bench_desktop" type "$((rounds * 2))" \
    "$build/src/qelvan" "$top/tables" "$build/bench/desktop/qelvan_echo_target" 2>&1 | quiet
echo "handlers on the fake desktop, Xvfb (medians of 5 repetitions):"
"$desktop" env QT_QPA_PLATFORM=xcb "$build/bench/handlers/qelvan_bench_handlers" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 |
    grep -E '^BM_.*_median' || true
