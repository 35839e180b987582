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
# read them, in its own process group; returns its exit code. Its PID joins pids for cleanup.
run_as_session_user() {
    local arg args=() cmd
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
