#!/bin/bash
# test-gnome-fcitx5.sh DRIVER GTK4_ENTRY ADDON_DIR QELVAN TABLES: in a headless GNOME Shell (run
# it through tests/desktop/run-gnome.sh) where the user's fcitx5 with chewing stands in for
# ibus-daemon (fcitx5 takes IBus's name, and the shell hands native applications' text input to
# it), what the keyboard sends through the addon (loaded from ADDON_DIR, the build's fcitx5
# folder) reaches a native GTK 4 application: text beyond the BMP, Backspace and Enter. Then the
# keyboard itself, clicked with the shell's pointer: a group key's press puts that pointer on
# the grid (through mutter's remote desktop), and picks, a phrase, its take-back, Backspace and
# Enter reach GTK 4 through the shell and through fcitx5's own GTK module
# (GTK_IM_MODULE=fcitx), whose edit keys go through the remote desktop.
set -u
driver=$1
gtk4_entry=$2
addon=$3
qelvan=$4
tables=$5
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipping" >&2; exit 77; }
[ -x /usr/bin/fcitx5 ] || { echo "fcitx5 is not installed; skipping" >&2; exit 77; }
ls /usr/lib/*/fcitx5/libchewing.so >/dev/null 2>&1 || { echo "fcitx5-chewing is not installed; skipping" >&2; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "4.0")' 2>/dev/null ||
    { echo "GTK 4's introspection data (gir1.2-gtk-4.0) is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-gnome-fcitx5.XXXXXX")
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
bus_call() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method "org.freedesktop.DBus.$1" "$2" 2>/dev/null
}
wait_until() {
    local tries=$1
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

mkdir -p "$HOME/.config/fcitx5"
printf '[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=chewing\n\n[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n[Groups/0/Items/1]\nName=chewing\nLayout=\n\n[GroupOrder]\n0=Default\n' \
    >"$HOME/.config/fcitx5/profile"
printf '[Behavior]\nActiveByDefault=True\n' >"$HOME/.config/fcitx5/config"
system_addons=$(dirname "$(ls /usr/lib/*/fcitx5/libchewing.so | head -n1)")
FCITX_ADDON_DIRS="$addon/addon-lib:$system_addons" XDG_DATA_DIRS="$addon:/usr/local/share:/usr/share" \
    /usr/bin/fcitx5 >"$work/fcitx5.log" 2>&1 &
pids+=($!)
# fcitx5 in IBus's place: it owns IBus's name too.
ibus_is_fcitx5() {
    local ibus
    ibus=$(bus_call GetNameOwner org.freedesktop.IBus)
    [ -n "$ibus" ] && [ "$ibus" = "$(bus_call GetNameOwner org.fcitx.Fcitx5)" ]
}
wait_until 200 ibus_is_fcitx5 && pass "fcitx5 took IBus's place" ||
    { fail "fcitx5 did not take IBus's name: $(tail -n5 "$work/fcitx5.log")"; exit 1; }
# The shell connects to its new IBus a moment later: fcitx5 then lists an input context of
# its IBus frontend.
shell_connected() {
    gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller \
        --method org.fcitx.Fcitx.Controller1.DebugInfo 2>/dev/null | grep -q 'frontend:ibus'
}
wait_until 300 shell_connected || fail "the shell did not connect to fcitx5 within 30 s"
focused_frontend() {
    gdbus call --session --dest org.fcitx.Fcitx5 --object-path /io/github/qelvan/Send \
        --method io.github.qelvan.Fcitx5Send1.FocusedFrontend 2>/dev/null
}
[ "$("$driver" --probe)" = ready ] && pass "the keyboard's route sees fcitx5 ready" || fail "the route sees $("$driver" --probe)"

GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" gtk >"$work/gtk.out" 2>"$work/gtk.err" &
pids+=($!)
wait_until 600 eval '[ "$(focused_frontend)" = "('"'"'ibus'"'"',)" ]' ||
    fail "no GTK 4 field had fcitx5's input context through the shell within 60 s ($(focused_frontend))"
for line in "中文" "𠀀字" "{BS}" "{ENTER}"; do
    "$driver" "$line" >>"$work/driver.log" 2>&1 || fail "the driver failed on $line: $(tail -n2 "$work/driver.log")"
    sleep 0.2
done
wait_until 100 test -s "$work/gtk.out"
text=$(tail -n1 "$work/gtk.out")
[ "$text" = "中文𠀀" ] && pass "GTK 4 on GNOME: text, Backspace, Enter through fcitx5" ||
    fail "GTK 4 received '$text', want 中文𠀀; its changes: $(grep -v '^key' "$work/gtk.err" | cut -d' ' -f2- | tr '\n' '|')"

kill "${pids[-1]}" 2>/dev/null

# The keyboard, clicked with the shell's pointer. A user told of GNOME's remote-control
# indicator before (the first start tells in a box, tested with IBus).
eval_js() { "$QELVAN_GNOME_EVAL" "$1"; }
move() {
    eval_js "global._qelvanPointer.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), $1, $2); 1" >/dev/null
    sleep 0.1
}
click() {
    eval_js "const {Clutter, GLib} = imports.gi; const p = global._qelvanPointer;
        p.notify_button(GLib.get_monotonic_time(), ${1:-1}, Clutter.ButtonState.PRESSED);
        p.notify_button(GLib.get_monotonic_time(), ${1:-1}, Clutter.ButtonState.RELEASED); 1" >/dev/null
    sleep 0.3
}
pointer() { eval_js 'const [x, y] = global.get_pointer(); x + " " + y' | tr -d "'\""; }
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$direct")"
    WX=$X WY=$Y
}
key_point() { geometry; local k=$(($1 - 1000)); PX=$((WX + 216 + 32 * (k / 11) + 16)); PY=$((WY + 32 + 16 * (k % 11) + 8)); }
cell_point() { geometry; PX=$((WX + 8 + 32 * ($1 % 6) + 16)); PY=$((WY + 40 + 24 * ($1 / 6) + 12)); }
top_point() { geometry; PX=$((WX + $1 + 8)); PY=$((WY + 8 + 8)); }
click_at() { move $((PX - 2)) $((PY - 1)); move "$PX" "$PY"; click "${1:-1}"; }
on_grid() {
    local i
    geometry
    for ((i = 0; i < 50; i++)); do
        read -r PX PY <<<"$(pointer)"
        [ "$PX" -ge $((WX + 8)) ] && [ "$PX" -lt $((WX + 8 + 192)) ] &&
            [ "$PY" -ge $((WY + 40)) ] && [ "$PY" -lt $((WY + 40 + 168)) ] && return 0
        sleep 0.1
    done
    return 1
}
changes() { grep -v '^key ' "$work/$1.err" | cut -d' ' -f2- | tr '\n' '|'; }

mkdir -p "${XDG_CONFIG_HOME:-$HOME/.config}/qelvan"
touch "${XDG_CONFIG_HOME:-$HOME/.config}/qelvan/told-gnome-remote-desktop"
cp "$tables"/*.txt "$work"/
(cd "$work" && exec "$qelvan") >"$work/qelvan.log" 2>&1 &
pids+=($!)
direct=$(timeout 30 xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
[ -n "$direct" ] || { echo "FAIL: no keyboard window"; cat "$work/qelvan.log"; exit 1; }
sleep 0.5
grid_checked=false
for kind in board board-fcitx; do
    frontend=ibus
    if [ $kind = board ]; then
        GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" $kind >"$work/$kind.out" 2>"$work/$kind.err" &
    else
        frontend=dbus
        GTK_IM_MODULE=fcitx GDK_BACKEND=wayland /usr/bin/python3 "$gtk4_entry" $kind >"$work/$kind.out" 2>"$work/$kind.err" &
    fi
    app=$!
    pids+=($app)
    wait_until 600 eval '[ "$(focused_frontend)" = "('"'"$frontend"'"',)" ]' ||
        { fail "$kind: no field had fcitx5's $frontend input context within 60 s ($(focused_frontend))"; continue; }
    # 中, the phrase 華民國, its take-back (a right click on the grid), 文, Backspace, Enter.
    key_point 1010; click_at
    if ! $grid_checked; then
        grid_checked=true
        on_grid && pass "a group key's press put the shell's pointer on the grid ($PX,$PY; window at $WX,$WY)" ||
            fail "after a group key's press the shell's pointer is at $PX,$PY, not on the grid of the window at $WX,$WY"
    fi
    cell_point 0; click_at
    cell_point 3; click_at
    cell_point 10; click_at 3
    sleep 0.3
    cell_point 2; click_at
    top_point 248; click_at
    top_point 440; click_at
    wait_until 100 test -s "$work/$kind.out"
    text=$(tail -n1 "$work/$kind.out")
    [ "$text" = "中" ] && [ "$(changes $kind)" = "中|中華民國|中華民|中華|中|中文|中|" ] &&
        pass "$kind: pick, phrase, take-back, pick, Backspace, Enter through fcitx5's $frontend frontend" ||
        fail "$kind received '$text' after the changes $(changes $kind); want 中 after 中|中華民國|中華民|中華|中|中文|中|; the keyboard said: $(tr '\n' ' ' <"$work/qelvan.log")"
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
done

echo "$failures failure(s)"
[ "$failures" = 0 ]
