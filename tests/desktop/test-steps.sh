# Sourced by the desktop tests that drive the keyboard on a private desktop. Expects $work (the
# test's folder, holding qelvan.log) and $shots (where a failure's screenshot goes); processes
# the test starts go in pids, and are ended when the test exits. QELVAN_SHOTS keeps the folder.
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    [ -n "${QELVAN_SHOTS:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    import -window root "$shots/failure.png" 2>/dev/null
    echo "--- keyboard's output:" >&2
    cat "$work/qelvan.log" >&2
    exit 1
}
step() { echo "== $*"; }
settle() { sleep "${1:-0.25}"; }
