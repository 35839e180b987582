#!/bin/bash
# Switching table sets from the tray menu on a desktop with a system tray (run it through
# tests/desktop/run-desktop.sh with QELVAN_WITH_TRAY=1): the keyboard starts on the pinyin set
# (--tables), the tray menu's "字盤" switches it to the Cantonese set while it runs, and 嘅, which
# only that set has, is typed into yad from its Jyutping key; started again without --tables
# from another folder, the keyboard is on the Cantonese set still and types 嘅 again.
#
#   test-table-switch.sh QELVAN_BINARY SOURCE_FOLDER
#
# Screenshots go to $QELVAN_SHOTS when it is set.
set -u
export LC_ALL=C.UTF-8
qelvan=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-switch.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$(dirname "$0")/../desktop/test-steps.sh"
settings=${XDG_CONFIG_HOME:-$HOME/.config}/qelvan/qelvan.conf

# Where 嘅 stands on the Cantonese set's Jyutping board I: key and cell.
sed '1s/^\xEF\xBB\xBF//' "$source/tables-jyutping/a2.txt" | tr -d '\r' >"$work/a2"
key=$(grep -n -F 嘅 "$work/a2" | grep -v ':060:' | head -n1 | cut -d: -f1)
[ -n "$key" ] || fail "嘅 is not on the Jyutping board I"
key=$((key - 1))
line=$(sed -n "$((key + 1))p" "$work/a2")
before=${line%%嘅*}
cell=$((${#before} - 4))
grep -q 嘅 "$source/tables/a2.txt" && fail "the pinyin set has 嘅 (it is not Big5)"

# Starts the keyboard with arguments $@ in $work and yad to type into; sets qpid, direct.
start() {
    yad --entry --title=target --width=300 >"$work/target.out" 2>/dev/null &
    pids+=($!)
    ypid=$!
    xdotool windowactivate --sync "$(xdotool search --sync --name '^target$' | head -n1)"
    (cd "$work" && exec "$qelvan" "$@") >"$work/qelvan.log" 2>&1 &
    qpid=$!
    pids+=($qpid)
    xdotool search --sync --onlyvisible --classname '^qelvan$' >/dev/null
    settle 0.5
    # The keyboard's window, not its tray icon.
    direct=$(for w in $(xdotool search --onlyvisible --classname '^qelvan$'); do
        eval "$(xdotool getwindowgeometry --shell "$w")"; [ "$WIDTH" = 575 ] && echo "$w"; done | head -n1)
    [ -n "$direct" ] || fail "no keyboard window"
}
# Types 嘅 from its key and Enter; yad must print it.
type_ge() {
    eval "$(xdotool getwindowgeometry --shell "$direct")"
    local wx=$X wy=$Y
    xdotool mousemove $((wx + 100)) $((wy - 20)); settle 0.15
    xdotool mousemove $((wx + 216 + 32 * (key / 11) + 16)) $((wy + 32 + 16 * (key % 11) + 8)); settle
    import -window root "$shots/$1.png"
    xdotool mousemove $((wx + 8 + 32 * (cell % 6) + 16)) $((wy + 40 + 24 * (cell / 6) + 12)); settle 0.15
    xdotool click 1; settle
    xdotool mousemove $((wx + 440 + 8)) $((wy + 8 + 8)); settle 0.15
    xdotool click 1; settle
    local text=
    for _ in $(seq 50); do
        text=$(cat "$work/target.out")
        [ -n "$text" ] && break
        sleep 0.1
    done
    [ "$text" = 嘅 ] || fail "$1: target received '$text', want 嘅"
    echo "$1: typed 嘅"
}

step "start on the pinyin set"
start --tables "$source/tables"
step "switch to 粵拼 in the tray menu"
icon=
for _ in $(seq 30); do
    icon=$(xdotool search --onlyvisible --classname '^qelvan$' | grep -v "^$direct\$" | head -n1)
    [ -n "$icon" ] && break
    sleep 0.1
done
[ -n "$icon" ] || fail "no tray icon"
eval "$(xdotool getwindowgeometry --shell "$icon")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)); settle 0.4
xdotool click 3; settle 0.6
xdotool key t; settle 0.4                 # 字盤: pinyin, zhuyin, Cantonese
import -window root "$shots/switch-menu.png"
xdotool key 3; settle 0.6
grep -q "^tables=.*tables-jyutping\$" "$settings" 2>/dev/null ||
    fail "the choice is not kept in $settings: $(cat "$settings" 2>/dev/null)"
type_ge switched
wait "$ypid" 2>/dev/null

step "start again without --tables"
kill "$qpid"
wait "$qpid" 2>/dev/null
start
type_ge restarted
echo "PASS"
