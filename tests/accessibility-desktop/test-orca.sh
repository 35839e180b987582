#!/bin/bash
# The keyboard with Orca itself, as a blind or low-vision mouse user meets it: the keyboard is
# started first (as at login), the session's accessibility is turned on and Orca started later,
# with no environment variable. Orca's mouse review must then speak what is under the pointer:
# three keys, a cell, the level toggle (and its new name after a click), and Send on the
# composition board. Orca's own debug log is the record of what was spoken; speech goes through
# speech-dispatcher with espeak-ng, to no sound card. Prints the time from the pointer's arrival
# to each utterance. Run it through tests/desktop/run-desktop.sh under dbus-run-session.
#
#   test-orca.sh QELVAN_BINARY TABLE_FOLDER
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
client="$(cd "$(dirname "$0")" && pwd)/atspi_client.py"
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-orca.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME"
. "$(dirname "$0")/../desktop/test-steps.sh"

command -v orca >/dev/null || { echo "orca is not installed; skipping"; exit 77; }
python3() { /usr/bin/python3 "$@"; }
python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    { echo "gir1.2-atspi-2.0 and python3-gi are not installed; skipping"; exit 77; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "no session bus; skipping"; exit 77; }

# Orca's settings: mouse review on, as a mouse user has it; everything else Orca's defaults.
mkdir -p "$work/orca"
cat >"$work/orca/user-settings.conf" <<'EOF'
{"general": {"enableMouseReview": true, "enableSpeech": true,
             "speechServerFactory": "speechdispatcherfactory"},
 "profiles": {"default": {"profile": ["Default", "default"], "enableMouseReview": true}},
 "pronunciations": {}, "keybindings": {}}
EOF
# speech-dispatcher, started by Orca, speaks with espeak-ng into libao's null output: a test
# machine has no sound card, and with no output that takes the sound Orca waits for it.
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'EOF'
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "/etc/speech-dispatcher/modules/espeak-ng.conf"
DefaultModule espeak-ng
EOF
echo "default_driver=null" >"$HOME/.libao"
log="$work/orca.debug"
# Orca writes its debug log through a buffered file: written a line at a time here, so that each
# utterance is seen when it is made.
cat >"$work/orca-line-buffered.py" <<'EOF'
import builtins, runpy, sys
log = sys.argv[1]
plain = builtins.open
def opened(file, mode="r", *args, **kwargs):
    if file == log:
        return plain(file, mode, buffering=1)
    return plain(file, mode, *args, **kwargs)
builtins.open = opened
sys.argv = ["orca"] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
EOF

# Orca refuses to start while another Orca of the same user runs, and asks pgrep: its pgrep
# here answers for this test's session only, so that an Orca of another session (another test
# run, in a chroot too, or the developer's own) neither stops this one nor is stopped by it.
mkdir -p "$work/bin"
cat >"$work/bin/pgrep" <<'PGREP'
#!/bin/sh
for pid in $(/usr/bin/pgrep "$@"); do
    grep -qz "^XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR\$" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
done
exit 0
PGREP
chmod 755 "$work/bin/pgrep"

# Orca and the speech server it started end with the test, whatever ends it.
end_speech() {
    [ -n "${orca_pid:-}" ] && kill -9 "$orca_pid" 2>/dev/null
    pkill -9 -f "speech-dispatcher.*$XDG_RUNTIME_DIR" 2>/dev/null
    cleanup
}
trap end_speech EXIT
step "the keyboard starts, the session's accessibility off"
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
pids+=($!)
xdotool search --sync --onlyvisible --classname '^qelvan$' >/dev/null
settle 1

step "accessibility turned on and Orca started"
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null ||
    fail "the accessibility bus did not start"
[ -n "$(PATH="$work/bin:$PATH" pgrep -u "$(id -u)" -x orca)" ] &&
    fail "another Orca of this session runs: Orca would refuse to start"
PATH="$work/bin:$PATH" /usr/bin/python3 "$work/orca-line-buffered.py" "$log" -u "$work/orca" --debug-file "$log" >"$work/orca.out" 2>&1 &
orca_pid=$!
for _ in $(seq 300); do grep -q "SPEECH OUTPUT: 'Screen reader on" "$log" 2>/dev/null && break; sleep 0.1; done
grep -q "SPEECH OUTPUT: 'Screen reader on" "$log" || fail "Orca did not start speaking"
# The keyboard is on the accessibility bus (it may have started itself again to get there).
name=
for _ in $(seq 20); do
    name=$(python3 "$client" key 61 2>/dev/null) && [ -n "$name" ] && break
    sleep 1
done
[ -n "$name" ] || fail "the keyboard never appeared on the accessibility bus"

# Moves the pointer to X Y and waits up to 10 s for Orca to speak TEXT after the move; prints
# the time from the move to the utterance.
heard() {
    local x=$1 y=$2 text=$3 what=$4 start lines at ms
    lines=$(wc -l <"$log")
    xdotool mousemove "$x" "$y"
    start=$(date +%s.%N)
    for _ in $(seq 100); do
        at=$(tail -n +"$((lines + 1))" "$log" | grep -F "SPEECH OUTPUT: '$text" | head -n1 | cut -d' ' -f1)
        [ -n "$at" ] && break
        sleep 0.1
    done
    [ -n "$at" ] || fail "Orca did not say '$text' for $what: it said $(tail -n +"$((lines + 1))" "$log" | grep -F 'SPEECH OUTPUT' | cut -d' ' -f4- | paste -sd' ')"
    ms=$(python3 -c "
import datetime, sys
start = float(sys.argv[1]); day = datetime.date.fromtimestamp(start)
t = datetime.datetime.combine(day, datetime.time.fromisoformat(sys.argv[2])).timestamp()
print(round((t - start) * 1000))" "$start" "$at")
    echo "$what: '$text' after $ms ms"
}
where() { python3 "$client" where "$1" || fail "no control called $1"; }
away() { xdotool mousemove 1000 20; settle 0.5; }

step "mouse review over the keyboard"
for key in 49 53 62; do
    name=$(python3 "$client" key "$key")
    read -r kx ky < <(where "$name")
    heard "$kx" "$ky" "$name" "key $key"
done
cell=$(python3 "$client" cell 0)
[ -n "$cell" ] || fail "cell 0 is empty after the hover"
read -r cx cy < <(python3 "$client" where "$cell")
heard "$cx" "$cy" "$cell" "cell 0"
away
read -r lx ly < <(where 一級)
heard "$lx" "$ly" 一級 "the level toggle"
# Clicked, the toggle tells its new name and state. Orca 43 speaks a change only of the object
# with the focus, which the keyboard never takes; the toggle called by its new name is a new
# object, which mouse review says when the pointer moves on it.
xdotool click 1
for _ in $(seq 50); do [ "$(python3 "$client" where 二級 2>/dev/null)" = "$lx $ly" ] && break; sleep 0.1; done
heard "$((lx + 2))" "$ly" 二級 "the level toggle, clicked"

step "the composition board"
read -r kx ky < <(where "$(python3 "$client" key 51)")
xdotool mousemove "$kx" "$ky" click 3
for _ in $(seq 50); do python3 "$client" where 發送 >/dev/null 2>&1 && break; sleep 0.2; done
away
read -r sx sy < <(where 發送)
heard "$sx" "$sy" 發送 "Send on the composition board"
echo PASS
