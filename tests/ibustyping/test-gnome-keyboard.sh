#!/bin/bash
# test-gnome-keyboard.sh QELVAN DRIVER GTK4_ENTRY QT_TARGET TABLES WATCH_ENGINE: uses the keyboard
# as a person would in a headless GNOME Shell session (run it through tests/desktop/run-gnome.sh
# with ibus-chewing as the user's engine), clicking with the
# shell's own pointer, while IBus's global engine is watched the whole time: a pick, a phrase, a
# take-back of the phrase, the phrase again, Backspace and Enter into a native GTK 4
# application, and text composed on the composition board and sent; checks what the
# application received and that the user's IBus engine is back afterwards; a pick, a phrase,
# Backspace and Enter into a native Qt 6 application with QT_IM_MODULE=ibus; a pick and Enter
# into an X11 application (typed over XTest); a pick into a composition half-typed with real
# keys, which survives it; picks never change the user's engine, IBus's emoji chooser gets its
# name back after a pause in typing, and a keyboard killed right after a click leaves the
# user's engine in place at once. Then, through the
# driver: a Qt application with QT_IM_MODULE=ibus gets text, one without it makes the
# keyboard say once that nothing took the text; 1,000 distinct CJK characters, some beyond the
# BMP, arrive complete and in order; the edit keys through mutter's remote desktop each do
# what they do; a keyboard killed in the middle of its sends leaves the user's engine in place
# at once. The global engine is never anything but the user's from start to end, and IBus
# lists no engine of the keyboard's.
set -u
qelvan=$1
driver=$2
gtk4_entry=$3
qt_target=$4
tables=$5
watch_engine=$6
eval_js() { "$QELVAN_GNOME_EVAL" "$1"; }

command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-gnome-keyboard.XXXXXX")
cp "$tables"/*.txt "$work"/
pids=()
cleanup() {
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

user_engine=$(ibus engine)
[ -n "$user_engine" ] || { echo "IBus has no global engine"; exit 1; }
# IBus's global engine, at every change from now on.
/usr/bin/python3 "$watch_engine" >"$work/engines.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/engines.log" ] && break; sleep 0.1; done
engine_mark() { wc -l <"$work/engines.log"; }
# engine_kept MARK WHAT: the global engine has not changed since MARK (picks leave it alone).
engine_kept() {
    local changes
    changes=$(tail -n +$(($1 + 1)) "$work/engines.log" | cut -d' ' -f2 | tr '\n' ' ')
    [ -z "$changes" ] && pass "$2: the global engine stayed $user_engine" ||
        fail "$2: the global engine changed to: $changes"
}

# IBus's emoji chooser (started by IBus) owns the panel extension name again, alone: the
# keyboard gave it back after a pause in typing, or by ending. Without a chooser, nothing to see.
chooser_back() {
    local owners i
    pgrep -u "$(id -u)" -f ibus-extension-gtk3 >/dev/null || return 0
    for ((i = 0; i < 100; i++)); do
        owners=$(gdbus call --address "$(ibus address)" --dest org.freedesktop.DBus \
            --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.ListQueuedOwners \
            org.freedesktop.IBus.Panel.Extension.Emoji 2>/dev/null)
        [ "$(grep -o "'" <<<"$owners" | wc -l)" = 2 ] && break
        sleep 0.1
    done
    [ "$(grep -o "'" <<<"$owners" | wc -l)" = 2 ] && pass "the emoji chooser has the panel extension name back $1" ||
        fail "the panel extension name's owners $1: $owners"
}
# A real key on the shell's virtual keyboard (run-gnome.sh made it), by Clutter's name for it.
real_key() {
    eval_js "const {Clutter, GLib} = imports.gi; const k = global._qelvanKeyboard;
        k.notify_keyval(GLib.get_monotonic_time(), Clutter.KEY_$1, Clutter.KeyState.PRESSED);
        k.notify_keyval(GLib.get_monotonic_time(), Clutter.KEY_$1, Clutter.KeyState.RELEASED); 1" >/dev/null
    sleep 0.2
}
# The shell's virtual pointer (run-gnome.sh made it).
move() {
    eval_js "global._qelvanPointer.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), $1, $2); 1" >/dev/null
    sleep 0.1
}
click() {
    local b=${1:-1}
    eval_js "const {Clutter, GLib} = imports.gi; const p = global._qelvanPointer;
        p.notify_button(GLib.get_monotonic_time(), $b, Clutter.ButtonState.PRESSED);
        p.notify_button(GLib.get_monotonic_time(), $b, Clutter.ButtonState.RELEASED); 1" >/dev/null
    sleep 0.3
}
focused_title() { eval_js 'global.display.focus_window ? global.display.focus_window.title : ""'; }
wait_focused() {
    local i
    for ((i = 0; i < 100; i++)); do [ "$(focused_title)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}
# start_target TITLE: a native GTK 4 text field printing its text on Enter into $work/TITLE.out.
start_target() {
    GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" "$1" >"$work/$1.out" 2>"$work/$1.err" &
    pids+=($!)
    wait_focused "$1" || fail "$1 never got the focus"
    sleep 0.5  # the field takes text input a moment after the window has the focus
}
target_text() {
    local tries=50
    while [ ! -s "$work/$1.out" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    tail -n1 "$work/$1.out"
}

geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WX=$X WY=$Y
}
key_point() { geometry "$1"; local k=$(($3 - 1000)); PX=$((WX + 216 + 32 * (k / 11) + 16)); PY=$((WY + $2 + 32 + 16 * (k % 11) + 8)); }
cell_point() { geometry "$1"; PX=$((WX + 8 + 32 * ($3 % 6) + 16)); PY=$((WY + $2 + 40 + 24 * ($3 / 6) + 12)); }
top_point() { geometry "$1"; PX=$((WX + $3 + 8)); PY=$((WY + $2 + 8 + 8)); }
# Onto the point in two movements, as a hand arrives: XWayland gives a button to the window
# the pointer entered only after a movement inside it.
point() { move $((PX - 2)) $((PY - 1)); move "$PX" "$PY"; }
click_at() { point; click "${1:-1}"; }
switched_from() {
    local i shown
    for ((i = 0; i < 50; i++)); do
        shown=$(xdotool search --onlyvisible --classname '^qelvan$' | head -n1)
        [ -n "$shown" ] && [ "$shown" != "$1" ] && break
        sleep 0.1
    done
    echo "$shown"
}

# A user who has been told of GNOME's remote-control indicator before (the first start tells
# of it in a notice: test-gnome-keys.sh checks that).
mkdir -p "${XDG_CONFIG_HOME:-$HOME/.config}/qelvan"
touch "${XDG_CONFIG_HOME:-$HOME/.config}/qelvan/told-gnome-remote-desktop"
start_target first-gtk
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
direct=$(timeout 30 xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$direct" ] || { echo "FAIL: no keyboard window"; cat "$work/qelvan.log"; exit 1; }
sleep 0.5
[ "$(focused_title)" = first-gtk ] || fail "the keyboard took the focus from first-gtk: '$(focused_title)'"

# 中, the phrase 華民國, its take-back (a right-click on the grid), 文 from the phrases shown
# again, Backspace, Enter: every change of the field is checked.
top_point "$direct" 0 -100; point   # from outside onto the keys: the target is captured
key_point "$direct" 0 1010; point
click
cell_point "$direct" 0 0; click_at     # 中
cell_point "$direct" 0 3; click_at     # 華民國
cell_point "$direct" 0 10; click_at 3  # take-back: three Backspaces
sleep 0.3
cell_point "$direct" 0 2; click_at     # 文 of the phrases shown again
top_point "$direct" 0 248; click_at    # Backspace
[ "$(focused_title)" = first-gtk ] || fail "the focus moved to '$(focused_title)'"
top_point "$direct" 0 440; click_at    # Enter
text=$(target_text first-gtk)
changes=$(grep -v '^key ' "$work/first-gtk.err" | cut -d' ' -f2- | tr '\n' '|')
[ "$text" = "中" ] && [ "$changes" = "中|中華民國|中華民|中華|中|中文|中|" ] &&
    pass "GTK 4: pick, phrase, take-back, pick, Backspace, Enter" ||
    fail "GTK 4 received '$text' after the changes $changes; want 中 after 中|中華民國|中華民|中華|中|中文|中|"
[ "$(ibus engine)" = "$user_engine" ] && pass "the user's engine $user_engine is back" ||
    fail "the global engine is $(ibus engine), not $user_engine"

# 天下 composed on the board and sent, then Enter from the direct window.
start_target send-gtk
top_point "$direct" 0 -100; point
key_point "$direct" 0 1010; point
click 3
board=$(switched_from "$direct")
if [ -z "$board" ] || [ "$board" = "$direct" ]; then
    fail "the composition board did not show"
else
    top_point "$board" 80 -100; point
    key_point "$board" 80 1010; point
    cell_point "$board" 80 1; click_at     # 天
    cell_point "$board" 80 0; click_at     # 下
    top_point "$board" 80 368; click_at; sleep 0.3   # Send
    key_point "$board" 80 1020; point
    click 3
    [ "$(switched_from "$board")" = "$direct" ] || fail "the direct window did not come back"
    sleep 0.2
    top_point "$direct" 0 -100; point
    key_point "$direct" 0 1030; point
    top_point "$direct" 0 440; click_at    # Enter
    text=$(target_text send-gtk)
    [ "$text" = "天下" ] && pass "GTK 4: Send from the composition board" ||
        fail "GTK 4 received '$text' from Send, want 天下"
fi
# A pick into a half-typed composition: ㄋㄧ typed with real keys (s, u on chewing's standard
# layout), a click on 中, then the tone (3) and Return, which commit chewing's 你, and Return.
# The composition survives the pick: the field ends as 中你, and never held raw bopomofo.
start_target compose
mark=$(engine_mark)
real_key s
real_key u
top_point "$direct" 0 -100; point
key_point "$direct" 0 1010; point
click
cell_point "$direct" 0 0; click_at     # 中
engine_kept "$mark" "a pick into chewing's composition"
real_key 3
real_key Return
real_key Return
text=$(target_text compose)
changes=$(grep -v '^key ' "$work/compose.err" | cut -d' ' -f2- | tr '\n' '|')
[ "$text" = "中你" ] && pass "chewing's composition ㄋㄧ survived the pick: $changes" ||
    fail "the field received '$text' after the changes $changes; want 中你 (the pick, then chewing's 你)"
grep -q '[ㄅ-ㄩˇˊˋ˙]' <<<"$changes" && fail "raw bopomofo reached the field: $changes"
chooser_back "a moment after the last pick, the keyboard still running"

# A native Qt 6 application with QT_IM_MODULE=ibus (IBus's own client there): a pick, a
# phrase, Backspace and Enter.
QT_QPA_PLATFORM=wayland QT_IM_MODULE=ibus "$qt_target" --title qt-keyboard >"$work/qt-keyboard.out" 2>/dev/null &
pids+=($!)
wait_focused qt-keyboard || fail "qt-keyboard never got the focus"
sleep 0.5
top_point "$direct" 0 -100; point
key_point "$direct" 0 1010; point
click
cell_point "$direct" 0 0; click_at     # 中
cell_point "$direct" 0 3; click_at     # 華民國
top_point "$direct" 0 248; click_at    # Backspace
top_point "$direct" 0 440; click_at    # Enter
text=$(target_text qt-keyboard)
[ "$text" = "中華民" ] && pass "Qt with QT_IM_MODULE=ibus: pick, phrase, Backspace, Enter" ||
    fail "Qt with QT_IM_MODULE=ibus received '$text', want 中華民"

# An X11 application under XWayland: typed over XTest, as on X11.
GDK_BACKEND=x11 yad --entry --title=x11-gtk >"$work/x11-gtk.out" 2>/dev/null &
pids+=($!)
wait_focused x11-gtk || fail "x11-gtk never got the focus"
top_point "$direct" 0 -100; point
key_point "$direct" 0 1010; point
click
cell_point "$direct" 0 0; click_at     # 中
top_point "$direct" 0 440; click_at    # Enter
text=$(target_text x11-gtk)
[ "$text" = "中" ] && pass "X11 application: a pick and Enter over XTest" ||
    fail "the X11 application received '$text', want 中"

top_point "$direct" 0 552; click_at        # close
for _ in $(seq 30); do kill -0 "$qpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$qpid" 2>/dev/null && fail "close did not end the program" || pass "closed"
[ "$(ibus engine)" = "$user_engine" ] && pass "the user's engine is back after the keyboard closed" ||
    fail "the global engine is $(ibus engine) after close, not $user_engine"


# Killed right after a click: the user's engine is in place at once (not at the next start),
# and the panel extension's name is back with IBus's emoji chooser.
start_target killed
(cd "$work" && exec "$qelvan") >"$work/qelvan-killed.log" 2>&1 &
kpid=$!
pids+=($kpid)
direct=$(timeout 30 xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
mark=$(engine_mark)
top_point "$direct" 0 -100; point
key_point "$direct" 0 1010; point
click
cell_point "$direct" 0 0; click_at     # 中, and the kill as soon as it has arrived
for _ in $(seq 100); do grep -q ' 中$' "$work/killed.err" && break; sleep 0.02; done
kill -9 "$kpid"
wait "$kpid" 2>/dev/null
now=$(ibus engine)
[ "$now" = "$user_engine" ] && pass "killed right after a click: the global engine is $user_engine at once" ||
    fail "killed right after a click: the global engine is '$now', not $user_engine"
engine_kept "$mark" "a click and a kill"
chooser_back "after the kill"

[ "$failures" = 0 ] || { echo "--- keyboard's output:"; cat "$work/qelvan.log"; }

# The edit keys, through mutter's remote desktop as the keyboard sends them: each does what it
# does, in order with the text.
start_target keys
last_text() { grep -v '^key ' "$work/keys.err" | tail -n1 | cut -d' ' -f2-; }
keys_seen() { grep -c "^key $1\$" "$work/keys.err"; }
while IFS='|' read -r sequence want key; do
    before=$(keys_seen "$key")
    printf '%s\n' "$sequence" | "$driver" --compositor --stdin >/dev/null || fail "the driver failed on $sequence"
    for _ in $(seq 20); do [ "$(keys_seen "$key")" -gt "$before" ] && break; sleep 0.05; done
    sleep 0.1
    if [ "$(keys_seen "$key")" -gt "$before" ] && { [ -z "$want" ] || [ "$(last_text)" = "$want" ]; }; then
        pass "$key arrived: '$sequence' leaves '$(last_text)'"
    else
        fail "'$sequence' left '$(last_text)' (want '$want'), $key seen $(keys_seen "$key") times"
    fi
done <<'TABLE'
abc{BS}|ab|BackSpace
{LEFT}X|aXb|Left
{RIGHT}Y|aXbY|Right
{LEFT}{LEFT}{DEL}|aXY|Delete
{ESC}|aXY|Escape
{UP}||Up
{DOWN}||Down
{ENTER}||Return
{TAB}||Tab
TABLE

# 1,000 distinct characters, 50 of them beyond the BMP, one a send, the sends one after the
# other at once as the keyboard's come, with the user's engine untouched; then Enter.
start_target many
/usr/bin/python3 -c '
chars = [chr(0x4E00 + i) for i in range(950)] + [chr(0x20000 + i) for i in range(50)]
for c in chars: print(c)' >"$work/many.in"
mark=$(engine_mark)
"$driver" --stdin --burst <"$work/many.in" >/dev/null || fail "the driver failed on the 1,000 characters"
engine_kept "$mark" "1,000 characters"
"$driver" --compositor "{ENTER}" >/dev/null || fail "the driver failed on Enter"
want=$(tr -d '\n' <"$work/many.in")
text=$(target_text many)
if [ "$text" = "$want" ]; then
    pass "1,000 distinct characters arrived complete and in order"
else
    fail "of 1,000 characters ${#text} arrived; the first difference at $(/usr/bin/python3 -c '
import sys; a, b = sys.argv[1], sys.argv[2]
print(next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b))))' "$text" "$want")"
fi
[ "$(ibus engine)" = "$user_engine" ] && pass "the user's engine is back after the sends" ||
    fail "the global engine is $(ibus engine) after the sends, not $user_engine"

# Qt 6 on GNOME: with QT_IM_MODULE=ibus it is IBus's own client and gets the text. Without it,
# Qt 6.7 and later take text through the compositor's text-input-v3, which GNOME hands to IBus:
# the text arrives; an older Qt takes none, and the user is told once.
QT_QPA_PLATFORM=wayland QT_IM_MODULE=ibus "$qt_target" --title qt-ibus >"$work/qt-ibus.out" 2>/dev/null &
pids+=($!)
wait_focused qt-ibus || fail "qt-ibus never got the focus"
sleep 0.5
sent=$("$driver" --compositor "中文" "{BS}" "𠀀{ENTER}" 2>&1 | grep -v '^at ' | tr '\n' ' ')
text=$(target_text qt-ibus)
[ "$text" = "中𠀀" ] && pass "Qt with QT_IM_MODULE=ibus: $sent" ||
    fail "Qt with QT_IM_MODULE=ibus received '$text' ($sent), want 中𠀀"
QT_QPA_PLATFORM=wayland QT_IM_MODULE= "$qt_target" --title qt-plain >"$work/qt-plain.out" 2>/dev/null &
pids+=($!)
wait_focused qt-plain || fail "qt-plain never got the focus"
sleep 0.5
qt_version=$(pkg-config --modversion Qt6Core)
if dpkg --compare-versions "$qt_version" ge 6.7; then
    told=$("$driver" --compositor "中" "文{ENTER}" 2>&1)
    text=$(target_text qt-plain)
    [ "$text" = "中文" ] && pass "Qt $qt_version without QT_IM_MODULE: the text arrived" ||
        fail "Qt $qt_version without QT_IM_MODULE received '$text' (the driver said: $told), want 中文"
elif told=$("$driver" "中" "文" 2>&1) &&
    [ "$(grep -c '^notice: The application in front takes no text' <<<"$told")" = 1 ]; then
    pass "Qt $qt_version without QT_IM_MODULE=ibus: told once that nothing took the text"
else
    fail "Qt $qt_version without QT_IM_MODULE=ibus: the driver said: $told"
fi
[ "$(ibus engine)" = "$user_engine" ] || fail "the global engine is $(ibus engine) after a send nobody took"

# Killed in the middle of a long send of text and keys: the user's engine is in place at once
# (nothing of the keyboard's is left to undo), and was never anything else.
mark=$(engine_mark)
long_send=$(printf '字{LEFT}%.0s' $(seq 40))
printf '%s\n' "$long_send" | "$driver" --compositor --stdin >"$work/long.log" 2>&1 &
dpid=$!
for _ in $(seq 100); do grep -q '^at ' "$work/long.log" && break; sleep 0.05; done
sleep 0.3
kill -9 "$dpid" 2>/dev/null
wait "$dpid" 2>/dev/null
now=$(ibus engine 2>/dev/null)
[ "$now" = "$user_engine" ] && pass "killed mid-send: the global engine is $user_engine at once" ||
    fail "killed mid-send: the global engine is '${now:-none}', not $user_engine"
engine_kept "$mark" "a send killed midway"

# From the start on, every engine IBus had was the user's (gnome-shell may set it anew).
others=$(cut -d" " -f2 "$work/engines.log" | grep -vxF "$user_engine" | sort -u | tr '\n' ' ')
[ -z "$others" ] && pass "the whole session: the global engine was $user_engine only" ||
    fail "the whole session: the global engine was also: $others"
listed=$(ibus list-engine 2>&1)
grep -q '^ *[^ ]* - ' <<<"$listed" || fail "ibus list-engine listed nothing: $listed"
grep -qi qelvan <<<"$listed" && fail "IBus lists an engine of the keyboard's: $(grep -i qelvan <<<"$listed")" ||
    pass "IBus lists no engine of the keyboard's ($(grep -c ' - ' <<<"$listed") engines)"

echo "$failures failure(s)"
[ "$failures" = 0 ]
