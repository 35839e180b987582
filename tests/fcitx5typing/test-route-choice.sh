#!/bin/bash
# test-route-choice.sh DRIVER FAKE_FCITX5: on a private session bus where fcitx5 could be
# started by D-Bus activation (a service file for org.fcitx.Fcitx5 that leaves a mark when
# started), the keyboard's fcitx5 route sees fcitx5 not running, running without the addon,
# or ready, and never starts it; when ready, text and keys go to the addon as its calls, in
# order, with X key codes. Nothing here depends on how fast the stand-in or the bus start: each
# wait is for the event itself, and the bus logs an activation before it answers the call.
set -u
driver=$1
fake=$2
command -v dbus-daemon >/dev/null || { echo "dbus-daemon is not installed; skipping" >&2; exit 77; }
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null ||
    { echo "python3-gi is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-fcitx5-choice.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok:   $*"; }

mkdir "$work/services"
printf '#!/bin/sh\ntouch %s/started\nexit 1\n' "$work" >"$work/start-fcitx5"
chmod +x "$work/start-fcitx5"
printf '[D-BUS Service]\nName=org.fcitx.Fcitx5\nExec=%s/start-fcitx5\n' "$work" \
    >"$work/services/org.fcitx.Fcitx5.service"
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <servicedir>$work/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >"$work/bus.log" 2>&1 &
pids+=($!)
for ((i = 0; i < 300; i++)); do [ -S "$work/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus" QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$work/run" "$work/config" "$work/data"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
unset DISPLAY WAYLAND_DISPLAY

# The bus starts what its service file names when asked, and logs it as it decides to: the
# log and the mark show that it would (the stand-in fails at once, so that each start is a new
# one). The call returns once the start has failed, its log line written.
activations() { grep -c "Activating service name='org.fcitx.Fcitx5'" "$work/bus.log"; }
gdbus call --session --timeout 60 --dest org.fcitx.Fcitx5 --object-path / \
    --method org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1
for ((i = 0; i < 300; i++)); do [ -e "$work/started" ] && break; sleep 0.1; done
[ -e "$work/started" ] && [ "$(activations)" -gt 0 ] && pass "a plain call starts fcitx5 on this bus" ||
    fail "the bus did not start the service of a plain call: the test cannot see a start"
rm -f "$work/started"
started_before=$(activations)

# fake MODE: fcitx5 stand-in, ready once it says so on an output of its own: a file shared
# with the stand-in before may still hold that one's "ready" while this one has not yet opened
# it, and the route would then be asked before fcitx5 is there.
fakes=0
start_fake() {
    : >"$work/calls"
    fakes=$((fakes + 1))
    local out=$work/fake.$fakes.out
    /usr/bin/python3 "$fake" "$1" "$work/calls" >"$out" 2>"$work/fake.err" &
    fake_pid=$!
    pids+=($fake_pid)
    # A generous bound: on a busy machine Python and GLib alone can take seconds to start.
    for ((i = 0; i < 600; i++)); do
        grep -q ready "$out" && return 0
        kill -0 "$fake_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "the stand-in for fcitx5 did not start: $(cat "$work/fake.err")"
}
stop_fake() { kill "$fake_pid"; wait "$fake_pid" 2>/dev/null; }

# MODE WANT: what the route sees with no fcitx5, fcitx5 without the addon, fcitx5 with it.
while read -r mode want; do
    [ "$mode" = none ] || start_fake "$mode"
    got=$("$driver" --probe)
    [ "$got" = "$want" ] && pass "fcitx5 $mode: the route sees $want" || fail "fcitx5 $mode: the route sees '$got', want $want"
    if [ "$mode" = none ]; then
        "$driver" "中" >/dev/null 2>&1 && fail "the driver typed with no fcitx5"
    fi
    # Every call of the driver was answered before it ended: an activation it asked for is
    # in the log already.
    [ -e "$work/started" ] || [ "$(activations)" != "$started_before" ] &&
        fail "fcitx5 $mode: the route started fcitx5 through D-Bus activation"
    rm -f "$work/started"
    [ "$mode" = none ] || stop_fake
done <<'CASES'
none not-running
plain no-addon
addon ready
CASES

# Text and keys through the addon, in order: text, Backspace (X key code 22), Ctrl+V of a
# clipboard not ours (the V key, 55, with Control 4), text beyond the BMP, Enter (36).
start_fake addon
"$driver" "中文{BS}" "^v" "𠀀{ENTER}" >"$work/driver.out" 2>&1 || fail "the driver failed: $(cat "$work/driver.out")"
want="CommitString 中文|ForwardKey 65288 22 0|ForwardKey 118 55 4|CommitString 𠀀|ForwardKey 65293 36 0|"
got=$(grep -v '^FocusedFrontend' "$work/calls" | tr '\n' '|')
[ "$got" = "$want" ] && pass "text and keys reach the addon in order" || fail "the addon got $got, want $want"
stop_fake

echo "$failures failure(s)"
[ "$failures" = 0 ]
