#!/bin/bash
# Builds the libFuzzer targets (fuzz/) with clang and runs each for a while on a copy of its
# seed corpus (fuzz/corpus/<target>), so the seeds in the repository stay small.
#
#   tools/fuzz.sh [SECONDS_EACH]     default 20; CI runs the default
#   QELVAN_FUZZ_BUILD=DIR            where to build (default build-fuzz)
#
# A crash, a sanitizer report, a leak or a broken invariant ends the run with status 1; the
# input that caused it is kept in build-fuzz/artifacts/ (replay: build-fuzz/<target> FILE).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=${QELVAN_FUZZ_BUILD:-$top/build-fuzz}
cmake -S "$top/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"

mkdir -p "$build/artifacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for target in table_files key_sequence; do
    # The table inputs hold sixteen files: let them grow to a few pages each.
    case $target in table_files) max_len=65536 ;; *) max_len=4096 ;; esac
    mkdir -p "$work/$target"
    cp "$top/fuzz/corpus/$target"/* "$work/$target/"
    echo "== fuzzing $target for ${seconds}s"
    # No fill of fresh memory and a smaller quarantine: page faults dominate otherwise.
    if ! ASAN_OPTIONS=detect_leaks=1:max_malloc_fill_size=0:quarantine_size_mb=64 "$build/${target}_fuzzer" "$work/$target" \
        -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/${target}-" \
        >"$work/$target.log" 2>&1; then
        tail -n 60 "$work/$target.log" >&2
        echo "fuzz: $target failed; the input is in $build/artifacts/" >&2
        status=1
    else
        grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|DONE' "$work/$target.log" || true
    fi
done
exit $status
