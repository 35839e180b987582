#!/bin/bash
# test-wayland-notice.sh QELVAN TABLES: on a Wayland desktop without virtual keyboards
# (headless Weston; run it through tests/desktop/run-sway.sh --weston), the keyboard starts and
# says that it reaches only X11 applications there: in a message box the user can close, and
# on standard error.
set -u
qelvan=$1
tables=$2
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-wlnotice.XXXXXX")
cp "$tables"/*.txt "$work"/
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok:   $*"; }

(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
keyboard=$(timeout 30 xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$keyboard" ] && pass "the keyboard started" || fail "no keyboard window"
box=
for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name '^Qelvan$' | grep -v "^$keyboard\$" | head -n1)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] && pass "a message box shows" || fail "no message box"
if grep -q "typing reaches only X11 applications" "$work/qelvan.log"; then
    pass "standard error says why: $(grep -o 'lacks.*' "$work/qelvan.log")"
else
    fail "standard error: $(cat "$work/qelvan.log")"
fi
# Closing the message leaves the keyboard running.
[ -n "$box" ] && xdotool windowclose "$box"
sleep 0.5
kill -0 "$qpid" 2>/dev/null && pass "the keyboard runs on" || fail "the keyboard ended"

echo "$failures failure(s)"
[ "$failures" = 0 ]
