#!/bin/bash
# test-kwin-notice.sh DRIVER GTK4_ENTRY: in a headless KWin without IBus as its input method
# (run it through tests/desktop/run-kwin.sh --no-input-method), nothing takes the text the
# keyboard sends through IBus: the keyboard says so once, naming the remedy, and the user's
# engine is back.
set -u
driver=$1
gtk4_entry=$2
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok:   $*"; }
user_engine=$(ibus engine)
out=$(mktemp)
GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" plain >"$out" 2>&1 &
app=$!
trap 'kill $app 2>/dev/null; rm -f "$out"' EXIT
sleep 2
told=$("$driver" "中" "文" 2>&1)
if [ "$(grep -c '^notice: .*choose "IBus Wayland" in System Settings' <<<"$told")" = 1 ] &&
    grep -q '^sent fake' <<<"$told"; then
    pass "nothing took the text; told once: $(grep '^notice' <<<"$told" | cut -c1-80)..."
else
    fail "the driver said: $told"
fi
grep -q "中\|文" "$out" && fail "the application got text: $(cat "$out")"
[ "$(ibus engine)" = "$user_engine" ] && pass "the user's engine $user_engine is back" ||
    fail "the global engine is $(ibus engine), not $user_engine"
echo "$failures failure(s)"
[ "$failures" = 0 ]
