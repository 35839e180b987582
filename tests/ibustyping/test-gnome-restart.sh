#!/bin/bash
# test-gnome-restart.sh DRIVER GTK4_ENTRY READ_CLIPBOARD: IBus restarting under a running
# keyboard in a headless GNOME Shell (run it through tests/desktop/run-gnome.sh with
# ibus-chewing as the user's engine), one route (the driver, on XWayland as the keyboard) kept
# the whole time. After `ibus restart` a pick arrives, or, while the field has no context of the
# new daemon, is kept on the clipboard with a notice naming that cause; once the user has
# clicked into another window and back, picks arrive again. With ibus-daemon gone, picks are
# kept on the clipboard, all of them, with one notice that IBus is not running; once IBus is
# started again as that notice says, picks arrive. Nothing typed is lost: each pick is in the field or on the clipboard.
set -u
driver=$1
gtk4_entry=$2
read_clipboard=$3
eval_js() { "$QELVAN_GNOME_EVAL" "$1"; }
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null ||
    { echo "GTK 3's introspection data (gir1.2-gtk-3.0) is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-gnome-restart.XXXXXX")
pids=()
cleanup() {
    exec 3>&- 2>/dev/null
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

focused_title() { eval_js 'global.display.focus_window ? global.display.focus_window.title : ""'; }
wait_focused() {
    local i
    for ((i = 0; i < 100; i++)); do [ "$(focused_title)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}
# A click into the middle of the window TITLE, with the shell's pointer (run-gnome.sh made it).
click_into() {
    eval_js "const {Clutter, GLib} = imports.gi; const p = global._qelvanPointer;
        const w = global.get_window_actors().map(a => a.meta_window).find(w => w.title == '$1');
        const r = w.get_frame_rect();
        p.notify_absolute_motion(GLib.get_monotonic_time(), r.x + r.width / 2, r.y + r.height / 2);
        p.notify_button(GLib.get_monotonic_time(), 1, Clutter.ButtonState.PRESSED);
        p.notify_button(GLib.get_monotonic_time(), 1, Clutter.ButtonState.RELEASED); 1" >/dev/null
    sleep 0.5
}
# What the notices advise: into another window, and back into the field.
away_and_back() {
    click_into other
    wait_focused other || fail "a click into the other window did not focus it"
    click_into field
    wait_focused field || fail "the field did not get the focus back"
}
field_text() { tail -n1 "$work/field.err" 2>/dev/null | cut -d' ' -f2-; }
# The field's text once it holds $1 (up to 10 s), else what it holds then.
field_becomes() {
    local i
    for ((i = 0; i < 100; i++)); do [ "$(field_text)" = "$1" ] && break; sleep 0.1; done
    field_text
}
clipboard() { GDK_BACKEND=x11 /usr/bin/python3 "$read_clipboard" 2>/dev/null; }
ibus_has_engine() { [ -n "$(ibus engine 2>/dev/null)" ]; }
wait_ibus() {
    local i
    for ((i = 0; i < 200; i++)); do ibus_has_engine && return 0; sleep 0.1; done
    return 1
}

GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" other >/dev/null 2>&1 &
pids+=($!)
wait_focused other || { fail "the other window never got the focus"; exit 1; }
# Apart from the field's window, so that a click into it reaches it (GNOME 48 opens both at
# one place).
eval_js "global.get_window_actors().map(a => a.meta_window).find(w => w.title == 'other')
    .move_frame(true, 700, 450); 1" >/dev/null
GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" field >/dev/null 2>"$work/field.err" &
pids+=($!)
wait_focused field || { fail "the field never got the focus"; exit 1; }
eval_js "global.get_window_actors().map(a => a.meta_window).find(w => w.title == 'field')
    .move_frame(true, 100, 100); 1" >/dev/null
sleep 0.5

# One driver for the whole test, fed a line at a time: the route lives through the restarts.
mkfifo "$work/in"
QT_QPA_PLATFORM=xcb "$driver" --stdin <"$work/in" >"$work/driver.out" 2>"$work/driver.err" &
pids+=($!)
exec 3>"$work/in"
sends() { grep -c '^sent' "$work/driver.out"; }
# pick TEXT: one send, and its answer (up to 15 s).
pick() {
    local before i
    before=$(sends)
    printf '%s\n' "$1" >&3
    for ((i = 0; i < 150; i++)); do [ "$(sends)" -gt "$before" ] && return 0; sleep 0.1; done
    fail "no answer from the driver for $1; it said: $(tr '\n' ' ' <"$work/driver.err")"
}
told() { grep -c "^notice: $1" "$work/driver.err"; }

pick 中
[ "$(field_becomes 中)" = 中 ] && pass "before any restart: the pick arrived" ||
    fail "before any restart the field holds '$(field_text)', want 中"

# ibus restart: the daemon is back in a moment; the field may have no context of it yet.
ibus restart >/dev/null 2>&1
wait_ibus || fail "IBus did not come back after ibus restart"
pick 文
sleep 0.5
case "$(field_text)|$(clipboard)" in
    中文\|*) pass "after ibus restart: the next pick arrived" ;;
    中\|文)
        [ "$(told 'IBus started again, but the text field in front has not reconnected')" = 1 ] &&
            [ "$(told 'The application in front')" = 0 ] &&
            pass "after ibus restart: the field had no context yet; the pick is on the clipboard, told why" ||
            fail "after ibus restart: the pick is on the clipboard, but the driver said: $(tr '\n' ' ' <"$work/driver.err")" ;;
    *) fail "after ibus restart: the field holds '$(field_text)', the clipboard '$(clipboard)': the pick 文 is lost" ;;
esac
# As the notice says: into another window and back, then picks arrive.
away_and_back
before=$(field_text)
pick 字
[ "$(field_becomes "${before}字")" = "${before}字" ] && pass "after ibus restart, away and back into the field: picks arrive" ||
    fail "after ibus restart, away and back into the field, it holds '$(field_text)', want ${before}字"

# ibus-daemon gone for a while: a pick meanwhile is kept and told of.
before=$(field_text)
ibus exit >/dev/null 2>&1
for _ in $(seq 50); do ibus_has_engine || break; sleep 0.1; done
pick 天
[ "$(field_text)" = "$before" ] && [ "$(clipboard)" = 天 ] &&
    [ "$(told 'IBus is not running')" = 1 ] &&
    pass "IBus gone: the pick is on the clipboard, and the driver said IBus is not running" ||
    fail "IBus gone: the field holds '$(field_text)', the clipboard '$(clipboard)'; the driver said: $(tr '\n' ' ' <"$work/driver.err")"
pick 地
[ "$(clipboard)" = 天地 ] && [ "$(told 'IBus is not running')" = 1 ] &&
    pass "IBus gone: a second pick joins the first on the clipboard, not told again" ||
    fail "IBus gone, a second pick: the clipboard holds '$(clipboard)'; told $(told 'IBus is not running') time(s)"

# IBus started again, as the notice says: picks arrive once the field is focused again.
ibus-daemon -drx --panel disable >/dev/null 2>&1
wait_ibus || fail "IBus did not start again"
sleep 1
away_and_back
pick 人
[ "$(field_becomes "${before}人")" = "${before}人" ] && pass "IBus started again: the next pick arrived" ||
    fail "IBus started again: the field holds '$(field_text)', want ${before}人; the driver said: $(tr '\n' ' ' <"$work/driver.err")"

echo "$failures failure(s)"
[ "$failures" = 0 ]
