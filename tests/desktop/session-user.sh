# Sourced by the scripts that start a Wayland session for a test (run-sway.sh, run-gnome.sh,
# run-kwin.sh): the session and the test's command run as an unprivileged user (nobody when the
# test runs as root, as compositors refuse root or drop what root may do). Expects $work and a
# skip function; sets as_user, the command prefix that runs a program as that user.

# Waits up to $1 tenths of a second for the command in $2... to succeed.
wait_for() {
    local tries=$1
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# The work folder readable by the user; run/ (the session's runtime folder) and home/ its own,
# bin/ for the programs and files it runs.
prepare_session_user() {
    chmod 755 "$work"
    mkdir -m 700 "$work/run" "$work/home"
    mkdir -m 755 "$work/bin"
    as_user=()
    if [ "$(id -u)" = 0 ]; then
        command -v setpriv >/dev/null || skip "setpriv (util-linux)"
        chown 65534:65534 "$work/run" "$work/home"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    fi
}

# Copies the keyboard's modules found beside a program's folder (../lib/qelvan or
# ../lib/<triplet>/qelvan) to the same place beside bin/, where the copied program looks.
copy_program_modules() {
    local from m rel
    from=$(dirname "$1")
    for m in "$from"/../lib/qelvan "$from"/../lib/*/qelvan; do
        [ -d "$m" ] || continue
        rel=${m#"$from"/../}
        mkdir -p "$work/$(dirname "$rel")"
        cp -rp "$m" "$work/$rel"
        chmod -R a+rX "$work/lib"
    done
}

# Runs the command as the user, with its file and folder arguments copied where the user can
# read them (and the tests' *-checks.sh helpers beside them), in its own process group; returns
# its exit code. Its PID joins pids for cleanup.
run_as_session_user() {
    local arg args=() cmd
    # The helpers the tests source from beside themselves.
    cp "$(dirname "${BASH_SOURCE[0]}")"/*-checks.sh "$work/bin/" && chmod a+r "$work/bin/"*-checks.sh
    for arg in "$@"; do
        if [ -f "$arg" ]; then
            [ -x "$arg" ] && copy_program_modules "$arg"
            cp -p "$arg" "$work/bin/"
            chmod a+rx "$work/bin/$(basename "$arg")"
            args+=("$work/bin/$(basename "$arg")")
        elif [ -d "$arg" ]; then
            cp -rp "$arg" "$work/bin/"
            chmod -R a+rX "$work/bin/$(basename "$arg")"
            args+=("$work/bin/$(basename "$arg")")
        else
            args+=("$arg")
        fi
    done
    set -m
    "${as_user[@]}" "${args[@]}" &
    cmd=$!
    set +m
    pids+=($cmd)
    wait "$cmd"
}

# fcitx5 as the user has it, for a session whose input method it is: chewing in its group and
# active in every new input context, the keyboard's addon read from ADDON_DIR (the build's
# fcitx5 folder: addon-lib/ and fcitx5/addon/; an empty folder for a fcitx5 without it) beside
# fcitx5's own addons. Exports what fcitx5 reads its addons by.
prepare_fcitx5_user() {
    mkdir -p "$work/home/.config/fcitx5" "$work/fcitx5"
    cp -r "$1"/. "$work/fcitx5/"
    chmod -R a+rX "$work/fcitx5"
    cat >"$work/home/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=chewing

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=chewing
Layout=

[GroupOrder]
0=Default
PROFILE
    printf '[Behavior]\nActiveByDefault=True\n' >"$work/home/.config/fcitx5/config"
    [ "$(id -u)" = 0 ] && chown -R 65534:65534 "$work/home/.config"
    local system_addons
    system_addons=$(dirname "$(ls /usr/lib/*/fcitx5/libchewing.so | head -n1)")
    export FCITX_ADDON_DIRS="$work/fcitx5/addon-lib:$system_addons"
    export XDG_DATA_DIRS="$work/fcitx5:/usr/local/share:/usr/share"
}

# Whether fcitx5 answers on the session bus, with the keyboard's addon where ADDON_DIR has it.
# Its name's owner first: a call to the name itself would start another fcitx5 through D-Bus
# activation.
fcitx5_answers() {
    "${as_user[@]}" gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.fcitx.Fcitx5 | grep -q true || return 1
    if [ -e "$work/fcitx5/addon-lib" ]; then
        "${as_user[@]}" gdbus call --session --dest org.fcitx.Fcitx5 --object-path /io/github/qelvan/Send \
            --method io.github.qelvan.Fcitx5Send1.FocusedFrontend
    else
        "${as_user[@]}" gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller \
            --method org.fcitx.Fcitx.Controller1.CurrentInputMethod
    fi
}

# A private session bus for the user at $work/run/session-bus; exports its address.
start_session_bus() {
    cat >"$work/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/run/session-bus</listen>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    chmod 644 "$work/session.conf"
    "${as_user[@]}" dbus-daemon --config-file="$work/session.conf" --nofork --nopidfile \
        >"$work/session-bus.log" 2>&1 &
    pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/session-bus"
    wait_for 600 test -S "$work/run/session-bus"
}
