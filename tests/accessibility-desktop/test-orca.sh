#!/bin/bash
# The keyboard with Orca itself, as a blind or low-vision mouse user meets it: the keyboard is
# started first (as at login), the session's accessibility is turned on and Orca started later,
# with no environment variable. Orca's mouse review must then speak what is under the pointer:
# three keys, a cell, an empty cell (nothing, or "空": never a bare "push button"), the level
# toggle and its new name after a click with the pointer left on it, and Send on the
# composition board. The record is speech-dispatcher's: a module of the test's own writes down
# every utterance, from any client, so Orca's speech and the keyboard's own count alike. Prints
# the time from the pointer's arrival (or the click) to each utterance. Run it through tests/desktop/run-desktop.sh under dbus-run-session.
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
[ -x /usr/bin/speech-dispatcher ] && [ -x /usr/lib/speech-dispatcher-modules/sd_generic ] ||
    { echo "speech-dispatcher is not installed; skipping"; exit 77; }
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
. "$(dirname "$0")/speech-record.sh"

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

step "the session's screen-reader switch turned on and Orca started, as the desktop does"
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled '<true>' >/dev/null ||
    fail "the accessibility bus did not start"
[ -n "$(PATH="$work/bin:$PATH" pgrep -u "$(id -u)" -x orca)" ] &&
    fail "another Orca of this session runs: Orca would refuse to start"
PATH="$work/bin:$PATH" orca -u "$work/orca" >"$work/orca.out" 2>&1 &
orca_pid=$!
for _ in $(seq 300); do [ -n "$(heard_since 0 'Screen reader on')" ] && break; sleep 0.1; done
[ -n "$(heard_since 0 'Screen reader on')" ] || fail "Orca did not start speaking: $(cat "$work/orca.out")"
# The keyboard is on the accessibility bus (it may have started itself again to get there).
name=
for _ in $(seq 20); do
    name=$(python3 "$client" key 61 2>/dev/null) && [ -n "$name" ] && break
    sleep 1
done
[ -n "$name" ] || fail "the keyboard never appeared on the accessibility bus"

# Waits up to 10 s for an utterance beginning with TEXT after the first N; prints the time
# from START to it.
heard_after() {
    local n=$1 start=$2 text=$3 what=$4 at
    for _ in $(seq 100); do
        at=$(heard_since "$n" "$text")
        [ -n "$at" ] && break
        sleep 0.1
    done
    [ -n "$at" ] || fail "'$text' was not said for $what: said '$(said_since "$n")'"
    echo "$what: '$text' after $(python3 -c 'import sys; print(round((float(sys.argv[2]) - float(sys.argv[1])) * 1000))' "$start" "$at") ms"
}
# Moves the pointer to X Y and waits for TEXT to be said after the move (timed from just
# before the move, so a few milliseconds of starting xdotool are in it).
heard() {
    local n start
    n=$(said_count)
    start=$(date +%s.%N)
    xdotool mousemove "$1" "$2"
    heard_after "$n" "$start" "$3" "$4"
}
# How often TEXT was said, as a whole utterance, after the first N.
times_said() { tail -n +"$(($1 + 1))" "$said" | cut -d' ' -f2- | grep -cxF "$2"; }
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

step "an empty cell: nothing, or its place called empty"
name=$(python3 "$client" key 5)
read -r kx ky < <(where "$name")
heard "$kx" "$ky" "$name" "key 5"
case $(python3 "$client" cell 41) in "" | 空) ;; *) fail "cell 41 is not empty after key 5" ;; esac
read -r ex ey < <(python3 "$client" place 41)
n=$(said_count)
xdotool mousemove "$ex" "$ey"
settle 3
# Entered from a key, the grid's table is said first, as for any cell; then the cell.
said_since "$n" | tr '|' '\n' | grep -v -e '^字格' -e '^table with' -e '^空' >/dev/null &&
    fail "at an empty cell '$(said_since "$n")' was said"
echo "empty cell 41: '$(said_since "$n")'"
away

step "the level toggle, and its new state after a click"
read -r lx ly < <(where 一級)
heard "$lx" "$ly" 一級 "the level toggle"
# The pointer stays on the toggle: its new state is said all the same, once.
n=$(said_count)
start=$(date +%s.%N)
xdotool click 1
heard_after "$n" "$start" 二級 "the level toggle, clicked"
settle 2
[ "$(times_said "$n" 二級)" = 1 ] || fail "after the click '$(said_since "$n")' was said, not 二級 once"
for _ in $(seq 50); do [ "$(python3 "$client" where 二級 2>/dev/null)" = "$lx $ly" ] && break; sleep 0.1; done
heard "$((lx + 2))" "$ly" 二級 "the level toggle, clicked, the pointer moved on it"

step "the composition board"
read -r kx ky < <(where "$(python3 "$client" key 51)")
xdotool mousemove "$kx" "$ky" click 3
for _ in $(seq 50); do python3 "$client" where 發送 >/dev/null 2>&1 && break; sleep 0.2; done
away
read -r sx sy < <(where 發送)
heard "$sx" "$sy" 發送 "Send on the composition board"
echo PASS
