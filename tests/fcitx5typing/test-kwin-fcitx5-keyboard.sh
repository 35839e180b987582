#!/bin/bash
# test-kwin-fcitx5-keyboard.sh QELVAN FAKE_INPUT GTK4_ENTRY QT_TARGET TABLES: uses the keyboard
# as a person would in a headless KWin whose input method is the user's fcitx5 with chewing
# (run it through tests/desktop/run-kwin.sh --fcitx5 with the build's addon), clicking with
# the compositor's own pointer (fake input): a pick, a phrase, its take-back, a pick,
# Backspace and Enter into a native GTK 4 application, every change of its field checked; a
# composition half-typed in chewing with real keys (ㄋㄧ) survives a pick and is finished
# afterwards, never committed as raw bopomofo; the same picks and keys into a native Qt 6
# application; a group key's press puts KWin's pointer on the grid; the same picks and keys
# into GTK 4 through fcitx5's own GTK module (GTK_IM_MODULE=fcitx), whose edit keys go
# through KWin; a SIGKILL right after a click leaves fcitx5 as it was. The keyboard chooses the
# fcitx5 route by itself.
#
# Run through run-kwin.sh --ibus-engine chewing instead, the same with IBus as the user's input
# method (text through its panel extension, keys and the pointer through KWin's fake input,
# granted by a desktop file as the package grants it), IBus's engine checked instead of
# fcitx5's input method. Under an IBus whose Wayland frontend has chewing misread every key
# (before 1.5.32) the keyboard sends no keys: only the text is checked, with the notice.
set -u
qelvan=$1
fake_input=$2
gtk4_entry=$3
qt_target=$4
tables=$5
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-kwin-fcitx5-keyboard.XXXXXX")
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
. "$(dirname "$0")/kwin-checks.sh"

if [ -n "${IBUS_ADDRESS:-}" ]; then im=ibus; else im=fcitx5; fi
keys_misread=false
if [ $im = ibus ]; then
    ibus_misreads_keys chewing && keys_misread=true
    ibus_no_field=$(ibus_focused_context)
fi
# Whether an application's field has the user's input method.
field_focused() {
    if [ $im = ibus ]; then
        local now
        now=$(ibus_focused_context)
        [ -n "$now" ] && [ "$now" != "$ibus_no_field" ]
    else
        [ "$(focused_frontend)" = wayland ]
    fi
}
# What the user's input method is: chewing, always.
input_method() {
    if [ $im = ibus ]; then
        ibus engine 2>/dev/null
    else
        gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller \
            --method org.fcitx.Fcitx.Controller1.CurrentInputMethod 2>/dev/null | sed -n "s/^('\(.*\)',)$/\1/p"
    fi
}
fcitx5_call() {
    gdbus call --session --dest org.fcitx.Fcitx5 "$@" 2>/dev/null | sed -n "s/^('\(.*\)',)$/\1/p"
}
focused_frontend() {
    fcitx5_call --object-path /io/github/qelvan/Send --method io.github.qelvan.Fcitx5Send1.FocusedFrontend
}
wait_for_field() {
    local i
    for ((i = 0; i < 600; i++)); do
        field_focused && return 0
        sleep 0.1
    done
    return 1
}

# The compositor's pointer and keyboard: KWin offers fake input to the program its desktop
# file names (KWin 6 through the session's applications menu, or with its permission checks
# off, which run-kwin.sh --fcitx5 does). The keyboard's own file too, as the package's.
mkdir -p "$HOME/.local/share/applications"
printf '[Desktop Entry]\nType=Application\nName=qelvan\nExec=%s\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n' \
    "$qelvan" >"$HOME/.local/share/applications/qelvan-test.desktop"
start_fake_input "$fake_input" || { echo "FAIL: KWin gave no fake input"; exit 1; }
move() { fake move "$1" "$2"; sleep 0.1; }
click() { fake click "${1:-1}"; sleep 0.3; }
key() { fake key "$1"; sleep 0.2; }

geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    WX=$X WY=$Y
}
key_point() { geometry "$1"; local k=$(($3 - 1000)); PX=$((WX + 216 + 32 * (k / 11) + 16)); PY=$((WY + $2 + 32 + 16 * (k % 11) + 8)); }
cell_point() { geometry "$1"; PX=$((WX + 8 + 32 * ($3 % 6) + 16)); PY=$((WY + $2 + 40 + 24 * ($3 / 6) + 12)); }
top_point() { geometry "$1"; PX=$((WX + $3 + 8)); PY=$((WY + $2 + 8 + 8)); }
point() { move $((PX - 2)) $((PY - 1)); move "$PX" "$PY"; }
click_at() { point; click "${1:-1}"; }
target_text() {
    local tries=100
    while [ ! -s "$work/$1.out" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    tail -n1 "$work/$1.out"
}
# Where keys are not sent, the first one brings the keyboard's notice, a window that leaves the
# focus in the field: read and closed with a click as a user would, the field focused all along.
notice_closed=false
close_notice() {
    $notice_closed && return 0
    local box="" i
    for ((i = 0; i < 50; i++)); do
        box=$(xdotool search --onlyvisible --name '^Qelvan$' 2>/dev/null | grep -v "^$direct\$" | head -n1)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || { fail "no notice after the first key"; return 1; }
    field_focused || fail "the notice took the focus from the field"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    move $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    click
    for ((i = 0; i < 50; i++)); do
        xdotool search --onlyvisible --name '^Qelvan$' 2>/dev/null | grep -q "^$box\$" || break
        sleep 0.1
    done
    notice_closed=true
    field_focused || fail "the field lost the focus when the notice was closed"
}
# Where KWin has the pointer (XWayland learns of it while it is over an X11 window, as the
# keyboard's is after a press on it).
on_grid() {
    local i
    geometry "$direct"
    for ((i = 0; i < 50; i++)); do
        eval "$(xdotool getmouselocation --shell)"
        [ "$X" -ge $((WX + 8)) ] && [ "$X" -lt $((WX + 8 + 192)) ] &&
            [ "$Y" -ge $((WY + 40)) ] && [ "$Y" -lt $((WY + 40 + 168)) ] && return 0
        sleep 0.1
    done
    return 1
}
# The picks of one round: 中, the phrase 華民國, its take-back (a right click on the grid), 文
# from the phrases shown again, Backspace, Enter. The group key's press puts the pointer on
# the grid (the keyboard moves it through KWin's fake input), checked in the first round.
grid_checked=false
picks() {
    top_point "$direct" 0 -100; point
    key_point "$direct" 0 1010; point
    click
    if ! $grid_checked; then
        grid_checked=true
        on_grid && pass "a group key's press put KWin's pointer on the grid ($X,$Y; window at $WX,$WY)" ||
            fail "after a group key's press KWin's pointer is at $X,$Y, not on the grid of the window at $WX,$WY"
    fi
    cell_point "$direct" 0 0; click_at     # 中
    cell_point "$direct" 0 3; click_at     # 華民國
    cell_point "$direct" 0 10; click_at 3  # take-back: three Backspaces
    sleep 0.3
    $keys_misread && close_notice
    cell_point "$direct" 0 2; click_at     # 文
    top_point "$direct" 0 248; click_at    # Backspace
    top_point "$direct" 0 440; click_at    # Enter
}

GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" gtk >"$work/gtk.out" 2>"$work/gtk.err" &
gtk=$!
pids+=($gtk)
wait_for_field || fail "gtk: no text field took text input within 60 s"
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
qpid=$!
pids+=($qpid)
direct=$(timeout 30 xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$direct" ] || { echo "FAIL: no keyboard window"; cat "$work/qelvan.log"; exit 1; }
sleep 0.5

picks
changes() { grep -v '^key ' "$work/$1" | cut -d' ' -f2- | tr '\n' '|'; }
if $keys_misread; then
    want="中|中華民國|中華民國文|"
    for _ in $(seq 30); do [ "$(changes gtk.err)" = "$want" ] && break; sleep 0.1; done
    [ "$(changes gtk.err)" = "$want" ] && grep -q "reads every key" "$work/qelvan.log" && $notice_closed &&
        pass "GTK 4: pick, phrase, pick through $im; no keys for chewing to misread under IBus $ibus_version, and the notice" ||
        fail "GTK 4's changes are $(changes gtk.err), want $want and the notice; the keyboard said: $(tr '\n' ' ' <"$work/qelvan.log")"
else
    text=$(target_text gtk)
    [ "$text" = "中" ] && [ "$(changes gtk.err)" = "中|中華民國|中華民|中華|中|中文|中|" ] &&
        pass "GTK 4: pick, phrase, take-back, pick, Backspace, Enter through $im" ||
        fail "GTK 4 received '$text' after the changes $(changes gtk.err); want 中 after 中|中華民國|中華民|中華|中|中文|中|; the keyboard said: $(tr '\n' ' ' <"$work/qelvan.log")"
fi
field_focused || fail "the GTK 4 field lost the input method's focus"

if ! $keys_misread; then
    # ㄋㄧ typed in chewing on the real keyboard (S, U), a pick of 中, then the tone (3) and
    # Enter finish the composition: chewing commits its 你-syllable character after 中, and no
    # bopomofo ever reaches the field.
    : >"$work/gtk.out"
    key 31; key 22
    top_point "$direct" 0 -100; point
    key_point "$direct" 0 1010; point
    click
    cell_point "$direct" 0 0; click_at     # 中
    key 4; key 28                          # ˇ, Enter: chewing commits
    sleep 0.3
    key 28                                 # Enter: the field prints its text
    text=$(target_text gtk)
    all=$(grep -v '^key ' "$work/gtk.err" | cut -d' ' -f2-)
    if [[ "$text" =~ ^中中(.)$ ]] && ! grep -q '[ㄅ-ㄩˇˋˊ˙]' <<<"$all"; then
        pass "GTK 4: chewing's half-typed ㄋㄧ survived a pick and was finished as ${BASH_REMATCH[1]}"
    else
        fail "GTK 4 after ㄋㄧ, a pick and ˇ holds '$text' (want 中中 and one character); its changes: $(tr '\n' '|' <<<"$all")"
    fi
fi
kill "$gtk"
wait "$gtk" 2>/dev/null

QT_QPA_PLATFORM=wayland "$qt_target" --title qt --changes >"$work/qt.changes" 2>/dev/null &
pids+=($!)
wait_for_field || fail "qt: no text field took text input within 60 s"
picks
# The field's last change, and (Enter sent) the text Enter printed.
want=中
$keys_misread && want=中華民國文
last_change() { grep -E '^[0-9]+ ' "$work/qt.changes" | grep -v ' \[focus ' | tail -n1 | cut -d' ' -f2-; }
for _ in $(seq 30); do [ "$(last_change)" = "$want" ] && break; sleep 0.1; done
got=$(last_change)
entered=$(grep -vE '^[0-9]+ ' "$work/qt.changes" | tail -n1)
$keys_misread && entered=$want
[ "$got" = "$want" ] && [ "$entered" = "$want" ] && pass "Qt 6: the same picks (and keys where sent) through $im" ||
    fail "Qt 6's field holds '$got' (Enter printed '$entered'), want $want; the keyboard said: $(tr '\n' ' ' <"$work/qelvan.log")"

# GTK 4 through fcitx5's own GTK module (GTK_IM_MODULE=fcitx, as im-config sets it): the text
# through fcitx5's D-Bus frontend, whose forwarded keys GTK 4 drops, and so the take-back's
# Backspaces and Enter as real keys through KWin.
if [ $im = fcitx5 ]; then
    GTK_IM_MODULE=fcitx GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" gtk-fcitx \
        >"$work/gtk-fcitx.out" 2>"$work/gtk-fcitx.err" &
    gtk_fcitx=$!
    pids+=($gtk_fcitx)
    for _ in $(seq 600); do [ "$(focused_frontend)" = dbus ] && break; sleep 0.1; done
    if [ "$(focused_frontend)" = dbus ]; then
        picks
        text=$(target_text gtk-fcitx)
        [ "$text" = "中" ] && [ "$(changes gtk-fcitx.err)" = "中|中華民國|中華民|中華|中|中文|中|" ] &&
            pass "GTK 4 with GTK_IM_MODULE=fcitx: pick, phrase, take-back, pick, Backspace, Enter" ||
            fail "GTK 4 with GTK_IM_MODULE=fcitx received '$text' after the changes $(changes gtk-fcitx.err); want 中 after 中|中華民國|中華民|中華|中|中文|中|; the keyboard said: $(tr '\n' ' ' <"$work/qelvan.log")"
        [ "$(input_method)" = chewing ] || fail "GTK 4 with GTK_IM_MODULE=fcitx: fcitx5's input method is '$(input_method)', not chewing"
    else
        fail "gtk-fcitx: no field had an input context of fcitx5's D-Bus frontend within 60 s (it has '$(focused_frontend)')"
    fi
    kill "$gtk_fcitx"
    wait "$gtk_fcitx" 2>/dev/null
fi

# SIGKILL right after a pick: fcitx5, its input method and the field stay as they were.
GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" kill >"$work/kill.out" 2>"$work/kill.err" &
pids+=($!)
wait_for_field || fail "kill: no text field took text input within 60 s"
top_point "$direct" 0 -100; point
key_point "$direct" 0 1010; point
click
cell_point "$direct" 0 0; point
fake click 1
kill -9 "$qpid"
now=$(input_method)
[ "$now" = chewing ] && field_focused &&
    pass "a keyboard killed right after a click leaves $im with chewing on the focused field" ||
    fail "after the keyboard's SIGKILL $im's input method is '$now', the field focused: $(field_focused && echo yes || echo no)"

echo "$failures failure(s)"
[ "$failures" = 0 ]
