#!/bin/bash
# test-wayland-keyboard.sh QELVAN SEAT_KEYBOARD DRIVER QT_TARGET TABLES: uses the keyboard as a
# person would in a headless sway session (run it through tests/desktop/run-sway.sh), with the
# seat's own pointer: picks a character and a phrase, Backspace and Enter into a native Wayland
# GTK application, a native Wayland Qt application and an X11 application under XWayland, and
# sends text composed on the composition board to each; checks what each received, that the
# keyboard places itself, that the pointer is put on the grid and that the application keeps
# the focus throughout.
#
# With GTK4_ENTRY and FCITX5_DRIVER after TABLES (run through run-sway.sh --fcitx5), the
# user's input method is fcitx5 with chewing: the GTK application is a GTK 4 one whose field
# fcitx5 has, and what the keyboard types there must come through fcitx5 (committed text,
# never characters as key events); chewing stays the input method throughout; 1,000 distinct
# characters through fcitx5 arrive complete and in order.
set -u
qelvan=$1
seat_keyboard=$2
driver=$3
qt_target=$4
tables=$5
gtk4_entry=${6:-}
fcitx5_driver=${7:-}

[ "$("$driver" --backend)" = wayland ] || { echo "no virtual keyboard here; skipping" >&2; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }
command -v yad >/dev/null || { echo "yad is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-wlkeyboard.XXXXXX")
cp "$tables"/*.txt "$work"/
pids=()
cleanup() {
    exec 3>&- 4<&- 2>/dev/null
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

# The seat's own keyboard and pointer: commands on fd 3, "ok" back on fd 4.
mkfifo "$work/seat.in" "$work/seat.out"
"$seat_keyboard" <"$work/seat.in" >"$work/seat.out" &
pids+=($!)
exec 3>"$work/seat.in" 4<"$work/seat.out"
read -r -t 20 line <&4 && [ "$line" = ready ] || { echo "the seat's devices did not start"; exit 1; }
seat() {
    echo "$*" >&3
    read -r -t 20 line <&4 && [ "$line" = ok ]
}
# The output layout is 1280x720 (run-sway.sh).
move() { seat move "$1" "$2" 1280 720; sleep 0.15; }
click() { seat click "${1:-1}"; sleep 0.3; }

# start_target KIND TITLE: a text application printing its text on Enter into $work/TITLE.out.
start_target() {
    local kind=$1 title=$2
    case $kind in
        gtk) if [ -n "$gtk4_entry" ]; then
                GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" "$title" >"$work/$title.out" 2>"$work/$title.keys" &
            else
                GDK_BACKEND=wayland yad --entry --title="$title" >"$work/$title.out" 2>/dev/null &
            fi ;;
        qt) QT_QPA_PLATFORM=wayland "$qt_target" --title "$title" >"$work/$title.out" 2>/dev/null & ;;
        x11) GDK_BACKEND=x11 yad --entry --title="$title" >"$work/$title.out" 2>/dev/null & ;;
    esac
    pids+=($!)
    target_pid=$!
    [ "$kind" = x11 ] && map_x11_window "$title"
    "$driver" --wait-active "$title" || fail "$title never became the active window"
    [ "$kind" = gtk ] && wait_for_fcitx5_field "$title"
}
# Through fcitx5, a field takes text once its input context has the focus, a moment after its
# window has it: the addon names the focused context's frontend (none while no field has it).
wait_for_fcitx5_field() {
    [ -n "$fcitx5_driver" ] || return 0
    local i frontend
    for ((i = 0; i < 300; i++)); do
        frontend=$(gdbus call --session --dest org.fcitx.Fcitx5 --object-path /io/github/qelvan/Send \
            --method io.github.qelvan.Fcitx5Send1.FocusedFrontend 2>/dev/null)
        [ -n "$frontend" ] && [ "$frontend" != "('',)" ] && return 0
        sleep 0.1
    done
    fail "$1: no field of fcitx5's had the focus"
}
# wlroots (sway 1.10) never maps an XWayland window whose first frame reached it before it had
# paired the window's surface with the X11 window: the window is viewable and drawn in X but
# never becomes one of the compositor's (no container, no toplevel), and stays so, since a
# still window sends no other frame. Unmapped and mapped again, it gets a new surface.
map_x11_window() {
    local id i
    for ((i = 0; i < 300; i++)); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || return 0   # the wait for its toplevel tells
    for ((i = 0; i < 50; i++)); do
        swaymsg -t get_tree | grep -Eq "\"window\": $id([^0-9]|\$)" && return 0
        sleep 0.1
    done
    echo "note: sway made no window of $1's X11 window $id; mapping it again" >&2
    xdotool windowunmap --sync "$id" windowmap --sync "$id"
}
# The GTK 4 target stays after Enter (yad ends): ends it, so that the next one is alone.
end_gtk4_target() {
    [ -n "$gtk4_entry" ] || return 0
    kill "$target_pid" 2>/dev/null
    wait "$target_pid" 2>/dev/null
}
target_text() {
    local tries=300
    while [ ! -s "$work/$1.out" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    cat "$work/$1.out"
}
still_active() { "$driver" --active-title; }

# The keyboard's window: an X11 window placed by the keyboard itself.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WX=$X WY=$Y
}
key_point() { geometry "$1"; local k=$(($3 - 1000)); PX=$((WX + 216 + 32 * (k / 11) + 16)); PY=$((WY + $2 + 32 + 16 * (k % 11) + 8)); }
cell_point() { geometry "$1"; PX=$((WX + 8 + 32 * ($3 % 6) + 16)); PY=$((WY + $2 + 40 + 24 * ($3 / 6) + 12)); }
top_point() { geometry "$1"; PX=$((WX + $3 + 8)); PY=$((WY + $2 + 8 + 8)); }
# Onto the point in two movements, as a hand arrives: XWayland gives a button to the window
# the pointer entered only after a movement inside it.
point() { seat move $((PX - 2)) $((PY - 1)) 1280 720; move "$PX" "$PY"; }
click_at() { point; click "${1:-1}"; }
# Waits (bounded) until the keyboard's visible window is another than $1, and prints it.
switched_from() {
    local i shown
    for ((i = 0; i < 300; i++)); do
        shown=$(xdotool search --onlyvisible --classname '^qelvan$' | head -n1)
        [ -n "$shown" ] && [ "$shown" != "$1" ] && break
        sleep 0.1
    done
    echo "$shown"
}

if [ -n "$fcitx5_driver" ]; then
    # fcitx5's input method, every 100 ms while the keyboard is used.
    while :; do
        gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller \
            --method org.fcitx.Fcitx.Controller1.CurrentInputMethod 2>&1 | head -n1
        sleep 0.1
    done >"$work/input-methods.log" &
    pids+=($!)
fi
# through_fcitx5 TITLE: what reached the GTK 4 field came as text, no character as a key event.
through_fcitx5() {
    [ -n "$fcitx5_driver" ] || return 0
    local keys
    keys=$(grep '^key U+' "$work/$1.keys" | tr '\n' ' ')
    [ -z "$keys" ] && pass "$1: the text came through fcitx5, no character as a key" ||
        fail "$1: characters came as key events: $keys"
}

# A program that typed only through fcitx5 never made a virtual keyboard: sway 1.7 crashes at
# the next focus on a text field after one has gone (see below); the targets that follow
# would then find no compositor.
if [ -n "$fcitx5_driver" ]; then
    start_target gtk lazy
    "$driver" 字 || fail "the driver failed on 字"
    for _ in $(seq 300); do grep -q ' 字$' "$work/lazy.keys" && break; sleep 0.1; done
    grep -q ' 字$' "$work/lazy.keys" && through_fcitx5 lazy || fail "lazy: 字 did not arrive"
    end_gtk4_target
fi

start_target gtk first-gtk
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
direct=$(xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$direct" ] || { echo "FAIL: no keyboard window"; cat "$work/qelvan.log"; exit 1; }
# Where the keyboard puts itself on a 1280x720 screen, once it has.
for _ in $(seq 300); do
    geometry "$direct"
    [ "$WX $WY" = "418 477" ] && break
    sleep 0.1
done
[ "$WX $WY" = "418 477" ] && pass "placed at $WX $WY" || fail "window at $WX $WY, want 418 477"

# pick KIND TITLE: 中, the phrase 華民國, Backspace, Enter from the direct window.
pick() {
    local kind=$1 title=$2
    top_point "$direct" 0 -100; point   # from outside onto the keys: the target is captured
    key_point "$direct" 0 1010; point
    click
    cell_point "$direct" 0 20
    local mx my i
    for ((i = 0; i < 400; i++)); do
        eval "$(xdotool getmouselocation --shell)"
        mx=$X my=$Y
        [ $((mx - PX)) -ge -16 ] && [ $((mx - PX)) -le 16 ] && [ $((my - PY)) -ge -12 ] &&
            [ $((my - PY)) -le 12 ] && break
        sleep 0.05
    done
    if [ "$i" -lt 400 ]; then
        pass "$kind: a key press puts the pointer on the grid"
    else
        fail "$kind: key press put the pointer at $mx,$my, not on cell 20 at $PX,$PY"
    fi
    cell_point "$direct" 0 0; click_at     # 中
    cell_point "$direct" 0 3; click_at     # 華民國
    top_point "$direct" 0 248; click_at    # Backspace
    [ "$(still_active)" = "$title" ] || fail "$kind: the focus moved to '$(still_active)'"
    top_point "$direct" 0 440; click_at    # Enter
    local text
    text=$(target_text "$title")
    [ "$text" = "中華民" ] && pass "$kind: pick, phrase, Backspace, Enter" ||
        fail "$kind: received '$text', want 中華民"
}

# send KIND TITLE: 天下 composed on the board and sent, then Enter from the direct window.
send() {
    local kind=$1 title=$2
    top_point "$direct" 0 -100; point
    key_point "$direct" 0 1010; point
    click 3
    local board
    board=$(switched_from "$direct")
    if [ "$board" = "$direct" ] || [ -z "$board" ]; then
        fail "$kind: the composition board did not show"
        return
    fi
    top_point "$board" 80 -100; point
    key_point "$board" 80 1010; point
    cell_point "$board" 80 1; click_at     # 天
    cell_point "$board" 80 0; click_at     # 下
    top_point "$board" 80 368; click_at; sleep 0.3   # Send
    key_point "$board" 80 1020; point
    click 3
    [ "$(switched_from "$board")" = "$direct" ] || fail "$kind: the direct window did not come back"
    sleep 0.2
    top_point "$direct" 0 -100; point
    key_point "$direct" 0 1030; point
    top_point "$direct" 0 440; click_at    # Enter
    local text
    text=$(target_text "$title")
    [ "$text" = "天下" ] && pass "$kind: Send from the composition board" ||
        fail "$kind: received '$text' from Send, want 天下"
}

pick gtk first-gtk
through_fcitx5 first-gtk
end_gtk4_target
start_target gtk send-gtk
send gtk send-gtk
through_fcitx5 send-gtk
end_gtk4_target
start_target qt first-qt
pick qt first-qt
start_target qt send-qt
send qt send-qt
start_target x11 first-x11
pick x11 first-x11
start_target x11 send-x11
send x11 send-x11

# What the application sees of its focus while the keyboard is used: nothing.
QT_QPA_PLATFORM=wayland "$qt_target" --title focus-watch --changes >"$work/focus-watch" 2>/dev/null &
pids+=($!)
"$driver" --wait-active focus-watch || fail "focus-watch never became the active window"
top_point "$direct" 0 -100; point
key_point "$direct" 0 1010; point
click
cell_point "$direct" 0 0; click_at     # 中
for _ in $(seq 300); do grep -q " 中$" "$work/focus-watch" && break; sleep 0.1; done
sleep 0.2
if [ "$(tail -n1 "$work/focus-watch" | cut -d' ' -f2-)" = 中 ] &&
    ! grep -q "focus out" "$work/focus-watch"; then
    pass "the application keeps its focus while a key and a cell are clicked"
else
    fail "focus-watch saw: $(cut -d' ' -f2- "$work/focus-watch" | tr '\n' ' ')"
fi

# Before the keyboard ends: sway 1.7 (Debian 12) crashes when an input method takes the
# keyboard (at the next focus on a text field) after the seat's last-used keyboard, here the
# keyboard's virtual one, has gone.
if [ -n "$fcitx5_driver" ]; then
    GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" many >"$work/many.out" 2>"$work/many.keys" &
    pids+=($!)
    "$driver" --wait-active many || fail "many never became the active window"
    wait_for_fcitx5_field many
    /usr/bin/python3 -c '
chars = [chr(0x4E00 + i) for i in range(950)] + [chr(0x20000 + i) for i in range(50)]
for c in chars: print(c)' >"$work/many.in"
    want=$(tr -d '\n' <"$work/many.in")
    "$fcitx5_driver" --stdin --burst <"$work/many.in" >/dev/null 2>"$work/fcitx5-driver.log" ||
        fail "the fcitx5 driver failed on the 1,000 characters: $(tr '\n' ' ' <"$work/fcitx5-driver.log")"
    for _ in $(seq 600); do
        [ "$(grep -v '^key ' "$work/many.keys" | tail -n1 | cut -d' ' -f2-)" = "$want" ] && break
        sleep 0.1
    done
    text=$(grep -v '^key ' "$work/many.keys" | tail -n1 | cut -d' ' -f2-)
    [ "$text" = "$want" ] && pass "1,000 distinct characters through fcitx5 arrived complete and in order" ||
        fail "of 1,000 characters through fcitx5 ${#text} arrived"
    # Empty while no field has the focus (between applications).
    others=$(sort -u "$work/input-methods.log" | grep -vx "('chewing',)\|('',)" | tr '\n' ' ')
    grep -qx "('chewing',)" "$work/input-methods.log" && [ -z "$others" ] &&
        pass "the input method was chewing in all $(wc -l <"$work/input-methods.log") samples" ||
        fail "the input method was also: $others"
fi

top_point "$direct" 0 552; click_at        # close
for _ in $(seq 300); do kill -0 "$qpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$qpid" 2>/dev/null && fail "close did not end the program" || pass "closed"

[ "$failures" = 0 ] || { echo "--- keyboard's output:"; cat "$work/qelvan.log"; }
echo "$failures failure(s)"
[ "$failures" = 0 ]
