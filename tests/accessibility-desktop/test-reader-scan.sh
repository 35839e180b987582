#!/bin/bash
# Spoken scanning that follows the screen reader, as a switch user with low vision meets it: the
# keyboard scans by itself from the start (--scan auto, as at login, no --speak) and says
# nothing; the session's screen-reader switch is turned on and Orca started, as the desktop
# does, and the scan is heard from then on, each stop once (Orca saying none of them again);
# the reader ended and the switch off, a new scan is silent. The record is speech-dispatcher's:
# every utterance it is given, from any client. Prints the time from the switch to the first
# stop heard. Run it through tests/desktop/run-desktop.sh under dbus-run-session.
#
#   test-reader-scan.sh QELVAN_BINARY TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-reader-scan.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME"
. "$(dirname "$0")/../desktop/test-steps.sh"

command -v orca >/dev/null || { echo "orca is not installed; skipping"; exit 77; }
[ -x /usr/bin/speech-dispatcher ] && [ -x /usr/lib/speech-dispatcher-modules/sd_generic ] ||
    { echo "speech-dispatcher is not installed; skipping"; exit 77; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "no session bus; skipping"; exit 77; }
mkdir -p "$work/orca"
cat >"$work/orca/user-settings.conf" <<'EOF'
{"general": {"enableMouseReview": true, "enableSpeech": true,
             "speechServerFactory": "speechdispatcherfactory"},
 "profiles": {"default": {"profile": ["Default", "default"], "enableMouseReview": true}},
 "pronunciations": {}, "keybindings": {}}
EOF
. "$(dirname "$0")/speech-record.sh"
end_speech() {
    [ -n "${orca_pid:-}" ] && kill -9 "$orca_pid" 2>/dev/null
    pkill -9 -f "speech-dispatcher.*$XDG_RUNTIME_DIR" 2>/dev/null
    cleanup
}
trap end_speech EXIT
switch() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled "<$1>" >/dev/null ||
        fail "the screen-reader switch could not be set"
}
# What home's stops are called, the centre key aside (its name is its group's).
stop_word() { case $1 in 字格 | 左區 | 中區 | 右區 | 編輯列 | 右鍵) return 0 ;; esac; return 1; }

step "the keyboard scans by itself, no screen reader: nothing is said"
(cd "$work" && exec "$qelvan" --scan auto --scan-interval 500) >"$work/qelvan.log" 2>&1 &
pids+=($!)
xdotool search --sync --onlyvisible --classname '^qelvan$' >/dev/null
settle 1.5
[ "$(said_count)" = 0 ] || fail "said without a screen reader: $(said_since 0)"

step "the session's screen-reader switch on and Orca started"
pgrep -u "$(id -u)" -x orca >/dev/null && fail "another Orca of this user runs: Orca would refuse to start"
start=$(date +%s.%N)
switch true
orca -u "$work/orca" >"$work/orca.out" 2>&1 &
orca_pid=$!
first=
for _ in $(seq 100); do
    first=$(tail -n +1 "$said" | while read -r at words; do stop_word "$words" && { echo "$at"; break; }; done)
    [ -n "$first" ] && break
    sleep 0.1
done
[ -n "$first" ] || fail "no stop of the scan was heard: said '$(said_since 0)'"
echo "first stop heard $(python3 -c 'import sys; print(round((float(sys.argv[2]) - float(sys.argv[1])) * 1000))' "$start" "$first") ms after the switch"
settle 4
echo "said: $(said_since 0)"
# Each stop once: no utterance said again within 0.4 s of itself (the reader and the keyboard
# both saying a stop), and none of Orca's about the scan's highlight.
awk '{ t = $1; $1 = ""; if ($0 == last && t - lastAt < 0.4) { print "twice:" $0; exit 1 } last = $0; lastAt = t }' "$said" ||
    fail "a stop was said twice: $(said_since 0)"
grep -q -e 'selected' "$said" && fail "the reader read the highlight too: $(said_since 0)"

step "the reader ended and the switch off: a new scan is silent"
kill "$orca_pid" 2>/dev/null
wait "$orca_pid" 2>/dev/null
orca_pid=
switch false
settle 1
n=$(said_count)
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --classname '^qelvan$' | head -n1)")"
xdotool mousemove $((X + 20)) $((Y + 100)) click 1
settle 3
[ "$(said_count)" = "$n" ] || fail "said with the reader gone: $(said_since "$n")"
echo PASS
