#!/bin/bash
# test-gnome-fcitx5.sh DRIVER GTK4_ENTRY ADDON_DIR: in a headless GNOME Shell (run it through
# tests/desktop/run-gnome.sh) where the user's fcitx5 with chewing stands in for ibus-daemon
# (fcitx5 takes IBus's name, and the shell hands native applications' text input to it), what
# the keyboard sends through the addon (loaded from ADDON_DIR, the build's fcitx5 folder)
# reaches a native GTK 4 application: text beyond the BMP, Backspace and Enter.
set -u
driver=$1
gtk4_entry=$2
addon=$3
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

echo "$failures failure(s)"
[ "$failures" = 0 ]
