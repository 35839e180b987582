#!/bin/bash
# Uses the Windows keyboard under Wine as a person would: types with the pointer alone into a
# plain Win32 application of its own (edit_target.exe) and checks what that received. Picks a
# character and a phrase, types edit keys, composes on the composition board and sends, drags
# the keyboard and types again, and closes it.
#
#   test-keyboard-wine.sh QELVAN_EXE EDIT_TARGET_EXE TABLE_FOLDER
#
# Needs an X desktop (DISPLAY), a Wine prefix (WINEPREFIX) whose windows are not managed by the
# window manager (HKCU\Software\Wine\X11 Driver: Managed=N, as tools/windows/test-windows.sh
# sets up), and xdotool. Screenshots go to $QELVAN_SHOTS when it is set.
set -u
# The test checks the grid of the tables themselves: the keyboard learns nothing here.
export QELVAN_LEARNING=off
qelvan=$(realpath "$1")
target=$(realpath "$2")
tables=$(realpath "$3")
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }
command -v wine >/dev/null || { echo "wine is not installed; skipping" >&2; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-wine.XXXXXX")
shots=${QELVAN_SHOTS:-$work}
cp "$tables"/*.txt "$work"/
. "$(dirname "$0")/../desktop/test-steps.sh"

# The visible window titled exactly $1 other than $2, waiting up to 20 s for it.
find_window() {
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -v "^${2:-none}\$" | head -n1)
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
}
# Starts the target window titled $1 at $2,$3; what it holds is in $work/$1.txt.
start_target() {
    (cd "$work" && exec wine "$target" "$1" "Z:$work/$1.txt" "$2" "$3") >"$work/$1.log" 2>&1 &
    pids+=($!)
    [ -n "$(find_window "$1")" ] || fail "target $1 did not start"
    for _ in $(seq 100); do [ -e "$work/$1.txt" ] && return; sleep 0.1; done
    fail "target $1 wrote nothing"
}
# What the target $1 holds, every byte (a command substitution alone drops final line ends).
text_of() { local t; t=$(cat "$work/$1.txt"; echo .); printf '%s' "${t%.}"; }
# Waits up to 5 s for the target $1 to hold exactly $2.
expect_text() {
    for _ in $(seq 50); do
        [ "$(text_of "$1"; echo .)" = "$2." ] && return
        sleep 0.1
    done
    fail "$1 holds '$(text_of "$1" | od -c | head -n 3)', want '$2'"
}

geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}
# Screen point of key 1000-1120, cell 0-41 or an edit key of the keyboard window $1 (its top
# panel shifted down by $2 pixels on the composition board).
key_point() { geometry "$1"; local k=$(($3 - 1000)); PX=$((WX + 216 + 32 * (k / 11) + 16)); PY=$((WY + $2 + 32 + 16 * (k % 11) + 8)); }
cell_point() { geometry "$1"; PX=$((WX + 8 + 32 * ($3 % 6) + 16)); PY=$((WY + $2 + 40 + 24 * ($3 / 6) + 12)); }
# Edit keys by their left edge in pixels: Esc 216, Backspace 248, Delete 280, Tab/Send 368,
# Space 408, Enter 440, close 552.
top_point() { geometry "$1"; PX=$((WX + $3 + 8)); PY=$((WY + $2 + 8 + 8)); }
point() { xdotool mousemove "$PX" "$PY"; settle 0.15; }
click_at() { point; xdotool click "${1:-1}"; settle; }
# The pixels around PX,PY, as a checksum; and a wait of up to 3 s until they are not $1 (Wine
# may take longer than a settle to show a group after the window has moved).
pixels_at() { import -window root -crop 20x12+$((PX - 10))+$((PY - 6)) rgb:- 2>/dev/null | md5sum; }
wait_pixels_change() {
    for _ in $(seq 30); do
        [ "$(pixels_at)" != "$1" ] && return
        sleep 0.1
    done
}

step "start"
# Settings a run before left in the prefix (a dragged window's place) would move the keyboard.
rm -rf "${WINEPREFIX:-$HOME/.wine}"/drive_c/users/*/AppData/Local/qelvan
(cd "$work" && exec wine "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
direct=$(find_window Qelvan)
[ -n "$direct" ] || fail "no keyboard window"
settle 0.5
geometry "$direct"
[ "$WX $WY $WW $WH" = "264 525 575 213" ] || fail "direct window at $WX $WY $WW $WH, want 264 525 575 213"
start_target one 100 100
import -window root "$shots/start.png"

step "pick a character and a phrase, then Backspace and Enter"
top_point "$direct" 0 -100; point   # from outside the keyboard onto it: the target is captured
key_point "$direct" 0 1010; point
cell_point "$direct" 0 0; click_at   # 中
cell_point "$direct" 0 3; click_at   # 華民國
expect_text one "中華民國"
top_point "$direct" 0 248; click_at  # Backspace
top_point "$direct" 0 440; click_at  # Enter
expect_text one $'中華民\r\n'
import -window root "$shots/direct.png"

step "compose on the board and send"
key_point "$direct" 0 1010; point
xdotool click 3; settle 0.5
board=$(find_window "Qelvan 寫字板(( -| —) Qelvan)?")  # the toolkit adds the program name
[ -n "$board" ] || fail "no composition board"
geometry "$board"
[ "$WX $WY $WW $WH" = "264 445 575 293" ] || fail "board at $WX $WY $WW $WH, want 264 445 575 293"
top_point "$board" 80 -100; point
key_point "$board" 80 1010; point
cell_point "$board" 80 1; click_at   # 天
cell_point "$board" 80 0; click_at   # 下: 天下 in the board's box
import -window root "$shots/board.png"
[ "$(text_of one; echo .)" = $'中華民\r\n.' ] || fail "the board typed into the target: '$(text_of one)'"
top_point "$board" 80 368; click_at; settle 0.3   # Send: pasted into the target
expect_text one $'中華民\r\n天下'

step "back to the direct window, drag it, type again"
key_point "$board" 80 1020; point
xdotool click 3; settle 0.5
direct=$(find_window Qelvan "$board")
[ -n "$direct" ] || fail "direct window not shown again"
geometry "$direct"
x0=$WX y0=$WY
xdotool mousemove $((WX + 4)) $((WY + 151)); settle 0.1
xdotool mousemove $((WX + 4)) $((WY + 150)); settle 0.1
xdotool mousedown 1; settle 0.1
xdotool mousemove $((WX + 30)) $((WY + 120)); settle 0.1
xdotool mousemove $((WX + 54)) $((WY + 120)); settle 0.1
xdotool mouseup 1; settle 0.3
geometry "$direct"
[ "$WX $WY" = "$((x0 + 50)) $((y0 - 30))" ] || fail "dragged to $WX $WY, want $((x0 + 50)) $((y0 - 30))"
top_point "$direct" 0 -100; point
cell_point "$direct" 0 1
before=$(pixels_at)
key_point "$direct" 0 1010; point
cell_point "$direct" 0 1; wait_pixels_change "$before"; click_at   # 天
expect_text one $'中華民\r\n天下天'
import -window root "$shots/dragged.png"

step "close"
top_point "$direct" 0 552; click_at
for _ in $(seq 50); do kill -0 "$qpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$qpid" 2>/dev/null && fail "close did not end the program"
echo "PASS"
