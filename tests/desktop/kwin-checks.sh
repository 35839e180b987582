# Sourced by the tests that run in a KWin session (run-kwin.sh), from the folder the session
# copies them to. Expects $work, pids and a fail function.

# The input context IBus has focused: KWin's input method (ibus-wayland) makes one for each text
# field that takes text input; with none, IBus focuses its own stand-in.
ibus_focused_context() {
    gdbus call --address "$IBUS_ADDRESS" --dest org.freedesktop.IBus \
        --object-path /org/freedesktop/IBus --method org.freedesktop.IBus.CurrentInputContext 2>/dev/null
}

# grant_fake_input DRIVER PROGRAM...: a desktop file for each program (the driver too) in the
# user's applications folder, as the package installs for /usr/bin/qelvan, naming KWin's fake
# input; returns once KWin grants it to the driver (it reads the applications anew when their
# folder changes), 1 when it has not within 30 s.
grant_fake_input() {
    local driver=$1 program applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
    mkdir -p "$applications"
    for program in "$@"; do
        cat >"$applications/test-$(basename "$program").desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=$(basename "$program")
NoDisplay=true
Exec=$program
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
DESKTOP
    done
    for _ in $(seq 60); do
        "$driver" --compositor 2>/dev/null | grep -qx "compositor input" && return 0
        sleep 0.5
    done
    return 1
}

# The stand-in IBus focuses while no field takes text input, read before any application runs:
# ibus_no_field=$(ibus_focused_context). Waits (up to 60 s) until an application's text field
# takes text input through IBus.
wait_for_ibus_field() {
    local i now
    for ((i = 0; i < 600; i++)); do
        now=$(ibus_focused_context)
        [ -n "$now" ] && [ "$now" != "$ibus_no_field" ] && return 0
        sleep 0.1
    done
    return 1
}
# Waits (up to 10 s) until no field does: the next application's field is then its own.
wait_for_no_ibus_field() {
    local i
    for ((i = 0; i < 100; i++)); do
        [ "$(ibus_focused_context)" = "$ibus_no_field" ] && return 0
        sleep 0.1
    done
    return 1
}

# Whether IBus's Wayland frontend has ENGINE read every key as another: before 1.5.32 it hands
# engines X key codes (evdev + 8), which an engine reading codes (chewing) misreads; layout
# engines (xkb:...) go by the key's symbol. Sets ibus_version.
ibus_misreads_keys() {
    ibus_version=$(ibus version | sed -n 's/^IBus //p')
    [[ $1 != xkb:* ]] && [ "$(printf '%s\n' "$ibus_version" 1.5.32 | sort -V | head -n1)" != 1.5.32 ]
}

# start_fake_input FAKE_INPUT: KWin's own pointer and keyboard for the test (the client in
# tests/fcitx5typing/fake_input.c), named in a desktop file as the package names the keyboard;
# retried until KWin grants it (it reads the applications anew when their folder changes), 1
# when it has not within about 36 s. Its commands go to fd 7, answered by fake.
start_fake_input() {
    local i
    mkdir -p "$HOME/.local/share/applications"
    printf '[Desktop Entry]\nType=Application\nName=qelvan fake input\nExec=%s\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n' \
        "$1" >"$HOME/.local/share/applications/qelvan-fake-input.desktop"
    for ((i = 0; i < 60; i++)); do
        mkfifo "$work/fake.$i"
        "$1" <"$work/fake.$i" >"$work/fake.out" 2>"$work/fake.err" &
        fake_pid=$!
        exec 7>"$work/fake.$i"
        echo "move 1 1" >&7   # answered once KWin has granted it
        sleep 0.3
        grep -q ok "$work/fake.out" && { pids+=($fake_pid); return 0; }
        exec 7>&-
        wait "$fake_pid"
        sleep 0.3
    done
    return 1
}
# fake COMMAND...: one command to the fake input client, answered before the next.
fake() {
    local before j
    before=$(grep -c ok "$work/fake.out")
    echo "$*" >&7
    for ((j = 0; j < 100; j++)); do
        [ "$(grep -c ok "$work/fake.out")" -gt "$before" ] && return 0
        sleep 0.02
    done
    fail "fake input did not answer $*"
}
