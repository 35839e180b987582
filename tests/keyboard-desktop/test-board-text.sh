#!/bin/bash
# The composition board keeps its text whatever ends the keyboard (run it through
# tests/desktop/run-desktop.sh): composed, then the keyboard killed outright, the text is on disk
# and back in the board at the next start; ended by SIGTERM, as at a logout, it ends the
# ordinary way (the text kept, the lock freed, the keymap as it was); sent, the text is gone from
# the disk. A damaged file is told in a notice that takes no focus: picks go on arriving.
#
#   test-board-text.sh QELVAN_BINARY TABLE_FOLDER TYPING_DRIVER
#
# TYPING_DRIVER (tests/x11typing) counts the keymap's spare keycodes.
set -u
qelvan=$(realpath "$1")
tables=$(realpath "$2")
driver=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-board-text.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
# A session of its own: the lock in its runtime folder, the text in its data folder.
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
draft="$XDG_DATA_HOME/qelvan/draft.txt"
lock="$XDG_RUNTIME_DIR/qelvan.lock"
. "$(dirname "$0")/../desktop/test-steps.sh"

start_target() {
    yad --entry --title="$1" --width=300 >"$work/$1.out" 2>/dev/null &
    pids+=($!)
    xdotool search --sync --name "^$1\$" | head -n1
}
target_text() {
    local tries=50
    while [ ! -s "$work/$1.out" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    cat "$work/$1.out"
}
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}
key_point() { geometry "$1"; local k=$(($3 - 1000)); PX=$((WX + 216 + 32 * (k / 11) + 16)); PY=$((WY + $2 + 32 + 16 * (k % 11) + 8)); }
cell_point() { geometry "$1"; PX=$((WX + 8 + 32 * ($3 % 6) + 16)); PY=$((WY + $2 + 40 + 24 * ($3 / 6) + 12)); }
top_point() { geometry "$1"; PX=$((WX + $3 + 8)); PY=$((WY + $2 + 8 + 8)); }
point() { xdotool mousemove "$PX" "$PY"; settle 0.15; }
click_at() { point; xdotool click "${1:-1}"; settle; }

# Starts the keyboard; direct is its window.
start_keyboard() {
    (cd "$work" && exec "$qelvan") >>"$work/qelvan.log" 2>&1 &
    qpid=$!
    pids+=($qpid)
    direct=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
    [ -n "$direct" ] || fail "no keyboard window"
    settle 0.5
}
to_board() {
    top_point "$direct" 0 -100; point
    key_point "$direct" 0 1010; point
    xdotool click 3; settle 0.5
    board=$(xdotool search --onlyvisible --classname '^qelvan$' | grep -v "^$direct\$" | head -n1)
    [ -n "$board" ] || fail "the board did not show"
    top_point "$board" 80 -100; point
    key_point "$board" 80 1010; point
}
to_direct() {
    key_point "$board" 80 1020; point
    xdotool click 3; settle 0.5
    top_point "$direct" 0 -100; point
}
# Waits up to 5 s for the draft file to hold $1.
draft_holds() {
    for _ in $(seq 50); do [ "$(cat "$draft" 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}
ended() {
    for _ in $(seq 100); do kill -0 "$qpid" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

step "compose on the board; killed outright a second later, the text is on disk"
yad1=$(start_target target-one)
xdotool windowactivate --sync "$yad1"
spare_before=$("$driver" --spare-keycodes)
start_keyboard
to_board
cell_point "$board" 80 1; click_at        # 天
cell_point "$board" 80 0; click_at        # 下
sleep 1
kill -KILL "$qpid"
wait "$qpid" 2>/dev/null
[ "$(cat "$draft" 2>/dev/null)" = "天下" ] || fail "after SIGKILL the draft holds '$(cat "$draft" 2>/dev/null)', want 天下"
[ "$(stat -c %a "$draft")" = 600 ] || fail "the draft's mode is $(stat -c %a "$draft"), want 600"
[ "$(stat -c %a "$(dirname "$draft")")" = 700 ] || fail "its folder's mode is $(stat -c %a "$(dirname "$draft")"), want 700"

step "started again, the board holds the text; sent, it leaves the disk"
start_keyboard
to_board
cell_point "$board" 80 1; click_at        # 天 after what was kept
top_point "$board" 80 368; click_at; settle 0.3   # Send: 天下天 into target-one
draft_holds "" || [ ! -e "$draft" ] || fail "the draft still holds '$(cat "$draft")' after Send"
[ ! -e "$draft" ] || fail "the draft file is left after Send"
to_direct
top_point "$direct" 0 440; click_at       # Enter: yad prints its text and ends
text=$(target_text target-one)
[ "$text" = "天下天" ] || fail "target-one received '$text', want 天下天 (the kept text, then the new pick)"

step "SIGTERM, as at a logout: the text kept, the lock freed, the keymap as it was"
yad2=$(start_target target-two)
xdotool windowactivate --sync "$yad2"
top_point "$direct" 0 -100; point
key_point "$direct" 0 1010; point
cell_point "$direct" 0 1; click_at        # 天 typed into target-two: a keymap slot bound
spare_typing=$("$driver" --spare-keycodes)
[ "$spare_typing" -lt "$spare_before" ] || fail "no keymap slot bound by the pick ($spare_typing spare keycodes)"
to_board
cell_point "$board" 80 0; click_at        # 中 on the board
kill -TERM "$qpid"                        # within the save delay: kept as the keyboard ends
ended || fail "SIGTERM did not end the keyboard"
wait "$qpid"
status=$?
[ "$status" = 0 ] || fail "after SIGTERM the exit status is $status, want 0 (an ordinary end)"
[ "$(cat "$draft" 2>/dev/null)" = "中" ] || fail "after SIGTERM the draft holds '$(cat "$draft" 2>/dev/null)', want 中"
[ ! -e "$lock" ] || fail "the single-instance lock is left after SIGTERM"
spare_after=$("$driver" --spare-keycodes)
[ "$spare_after" = "$spare_before" ] || fail "spare keycodes: $spare_before before, $spare_after after SIGTERM"

step "and back at the next start"
xdotool windowactivate --sync "$yad2"
start_keyboard
to_board
top_point "$board" 80 368; click_at; settle 0.3   # Send: 中 into target-two
to_direct
top_point "$direct" 0 440; click_at
text=$(target_text target-two)
[ "$text" = "天中" ] || fail "target-two received '$text', want 天 typed, then 中 kept over SIGTERM"
top_point "$direct" 0 552; click_at       # close
ended || fail "close did not end the keyboard"

step "a damaged draft: told in a notice that takes no focus, and picks arrive"
printf 'ab\377\376' >"$draft"
yad3=$(start_target target-three)
xdotool windowactivate --sync "$yad3"
start_keyboard
notice=
for _ in $(seq 100); do
    notice=$(xdotool search --onlyvisible --name '^Qelvan$' | grep -v "^$direct\$" | head -n1)
    [ -n "$notice" ] && break
    sleep 0.1
done
[ -n "$notice" ] || fail "no notice of the damaged draft"
import -window root "$shots/draft-notice.png"
grep -q "saved text .* is damaged" "$work/qelvan.log" || fail "standard error does not say the draft is damaged"
[ "$(xdotool getactivewindow)" = "$yad3" ] || fail "the notice took the focus from target-three"
geometry "$notice"
nx=$WX ny=$WY nw=$WW nh=$WH
geometry "$direct"
[ $((ny + nh)) -le "$WY" ] || [ "$ny" -ge $((WY + WH)) ] || [ $((nx + nw)) -le "$WX" ] || [ "$nx" -ge $((WX + WW)) ] ||
    fail "the notice at $nx,$ny ${nw}x$nh covers the keyboard at $WX,$WY ${WW}x$WH"
top_point "$direct" 0 -100; point
key_point "$direct" 0 1010; point
cell_point "$direct" 0 0; click_at        # 中 while the notice stands
[ "$(xdotool getactivewindow)" = "$yad3" ] || fail "target-three lost the focus while the notice stood"
geometry "$notice"
xdotool mousemove $((WX + WW / 2)) $((WY + WH / 2)) click 1; settle 0.5
xdotool search --onlyvisible --name '^Qelvan$' | grep -q "^$notice\$" && fail "a click did not close the notice"
top_point "$direct" 0 440; click_at
text=$(target_text target-three)
[ "$text" = "中" ] || fail "target-three received '$text', want 中"
[ "$(printf 'ab\377\376')" = "$(cat "$draft")" ] || fail "the damaged draft was changed"
echo PASS
