#!/bin/bash
# Auditory scanning through speech-dispatcher, as a switch user with low vision hears it: the
# keyboard scans by itself (--scan auto) and says each stop as the highlight comes to it. A
# speech-dispatcher of the test's own speaks through a module that writes down each utterance
# instead of sounding it. Home's stops must be said in order, exactly once each, for the three
# rounds the scan makes before it stops. speech-dispatcher killed during the scan: the keyboard
# goes on, says so once, and speaks again once speech-dispatcher is back. After the keyboard
# ends, nothing more is said. Run it
# through tests/desktop/run-desktop.sh under dbus-run-session.
#
#   test-speech.sh QELVAN_BINARY TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-speech.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME"
. "$(dirname "$0")/../desktop/test-steps.sh"

[ -x /usr/bin/speech-dispatcher ] && [ -x /usr/lib/speech-dispatcher-modules/sd_generic ] ||
    { echo "speech-dispatcher is not installed; skipping"; exit 77; }

# speech-dispatcher, started by the keyboard, with one module: each utterance on a line of its
# own in $said.
said="$work/said"
: >"$said"
config="$XDG_CONFIG_HOME/speech-dispatcher"
mkdir -p "$config/modules"
cat >"$config/speechd.conf" <<EOF
AudioOutputMethod "libao"
AddModule "record" "sd_generic" "$config/modules/record.conf"
DefaultModule record
EOF
cat >"$config/modules/record.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $said"
GenericLanguage "zh" "zh" "utf-8"
GenericLanguage "yue" "yue" "utf-8"
AddVoice "zh" "MALE1" "zh"
AddVoice "yue" "MALE1" "yue"
EOF
echo "default_driver=null" >"$HOME/.libao"
end_speech() {
    pkill -9 -f "speech-dispatcher.*$XDG_RUNTIME_DIR" 2>/dev/null
    cleanup
}
trap end_speech EXIT

lines() { wc -l <"$said"; }

step "the keyboard scans by itself and speaks"
(cd "$work" && exec "$qelvan" --scan auto --scan-interval 500 --speak on) >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
xdotool search --sync --onlyvisible --classname '^qelvan$' >/dev/null
# Three rounds of home's seven stops, then the scan stops and says nothing more: wait until
# nothing new has been said for two seconds.
last=-1
for _ in $(seq 120); do
    n=$(lines)
    if [ "$n" = "$last" ] && [ "$n" -gt 0 ]; then
        quiet=$((quiet + 1))
        [ "$quiet" -ge 8 ] && break
    else
        quiet=0
    fi
    last=$n
    sleep 0.25
done
echo "said: $(paste -sd'|' "$said")"
[ "$(lines)" -gt 0 ] || fail "nothing was said (speech-dispatcher: $(cat "$work/qelvan.log"))"
round="字格 CENTRE 左區 中區 右區 編輯列 右鍵"
centre=$(sed -n 2p "$said")
[ -n "$centre" ] || fail "the centre key was said without a name"
want=$(for _ in 1 2 3; do for w in $round; do [ "$w" = CENTRE ] && echo "$centre" || echo "$w"; done; done)
[ "$(cat "$said")" = "$want" ] || fail "said '$(paste -sd'|' "$said")', want each of home's stops once a round, three rounds"

eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --classname '^qelvan$' | head -n1)")"
step "speech-dispatcher killed while the scan speaks: the keyboard scans on, says so once, speaks again"
socket="$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock"
before=$(lines)
xdotool mousemove $((X + 20)) $((Y + 100)) click 1
for _ in $(seq 40); do [ "$(lines)" -gt "$before" ] && break; sleep 0.1; done
[ "$(lines)" -gt "$before" ] || fail "the scan started again said nothing"
speechd=$(pgrep -f "speech-dispatcher.*$XDG_RUNTIME_DIR" | head -n1)
[ -n "$speechd" ] || fail "no speech-dispatcher of the test's own"
kill -KILL "$speechd"
told=0
for _ in $(seq 50); do
    kill -0 "$qpid" 2>/dev/null || break
    told=$(grep -c "Scanning speech has stopped" "$work/qelvan.log")
    [ "$told" -gt 0 ] && break
    sleep 0.1
done
if ! kill -0 "$qpid" 2>/dev/null; then
    wait "$qpid"
    fail "the keyboard ended (status $?) when speech-dispatcher went away"
fi
[ "$told" -gt 0 ] || fail "the loss of speech was not told"
# Started again, as socket activation would (the keyboard may have started it itself by now).
lost=$(lines)
speech-dispatcher --spawn --communication-method unix_socket --socket-path "$socket" >/dev/null 2>&1
for _ in $(seq 100); do [ "$(lines)" -gt "$lost" ] && break; sleep 0.1; done
[ "$(lines)" -gt "$lost" ] || fail "nothing was said after speech-dispatcher came back"
kill -0 "$qpid" 2>/dev/null || fail "the keyboard ended after speech-dispatcher came back"
[ "$(grep -c "Scanning speech has stopped" "$work/qelvan.log")" = 1 ] ||
    fail "the loss was told $(grep -c "Scanning speech has stopped" "$work/qelvan.log") times, want once"
echo "said after the return: $(tail -n +"$((lost + 1))" "$said" | paste -sd'|')"

step "a press starts the scan again; the keyboard ends while it speaks"
# The scan stops after three rounds without a press: wait for the silence.
last=-1
for _ in $(seq 80); do
    n=$(lines)
    [ "$n" = "$last" ] && break
    last=$n
    sleep 1
done
before=$(lines)
xdotool mousemove $((X + 20)) $((Y + 100)) click 1
for _ in $(seq 40); do [ "$(lines)" -gt "$before" ] && break; sleep 0.1; done
[ "$(lines)" -gt "$before" ] || fail "the scan started again said nothing"
kill -TERM "$qpid"
for _ in $(seq 50); do kill -0 "$qpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$qpid" 2>/dev/null && fail "the keyboard did not end"
ended=$(lines)
sleep 2
[ "$(lines)" = "$ended" ] || fail "said after the keyboard ended: $(tail -n +"$((ended + 1))" "$said" | paste -sd'|')"
echo PASS
