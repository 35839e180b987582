#!/bin/bash
# test-kwin-fcitx5-notice.sh QELVAN TABLES: in a headless KWin whose input method is fcitx5
# without the keyboard's addon (run it through tests/desktop/run-kwin.sh --fcitx5 with an empty
# folder), the keyboard starts, says in a message box and on standard error that fcitx5 runs
# without the addon, and runs on; no IBus is started beside fcitx5.
set -u
qelvan=$1
tables=$2
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-fcitx5-notice.XXXXXX")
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
grep -q "fcitx5 runs without the keyboard's fcitx5 addon" "$work/qelvan.log" &&
    pass "standard error says fcitx5 runs without the addon" || fail "standard error: $(cat "$work/qelvan.log")"
# fcitx5 serves IBus's name itself (its IBus frontend); anyone else there is a started IBus.
owner() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetNameOwner "$1" 2>/dev/null
}
ibus=$(owner org.freedesktop.IBus)
[ -z "$ibus" ] || [ "$ibus" = "$(owner org.fcitx.Fcitx5)" ] &&
    pass "no IBus was started" || fail "IBus's name is owned by $ibus, not by fcitx5"
[ -n "$box" ] && xdotool windowclose "$box"
sleep 0.5
kill -0 "$qpid" 2>/dev/null && pass "the keyboard runs on" || fail "the keyboard ended"

echo "$failures failure(s)"
[ "$failures" = 0 ]
