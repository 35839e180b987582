#!/bin/bash
# test-typing.sh DRIVER QT_TARGET: types key sequences through the X11 backend into yad (GTK)
# and into the project's Qt target and checks the exact text each one received. Runs on a
# desktop of its own: tests/desktop/run-desktop.sh test-typing.sh DRIVER QT_TARGET.
set -u
driver=$1
qt_target=$2

command -v yad >/dev/null || { echo "yad is not installed; skipping" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-typing.XXXXXX")
children=()
cleanup() {
    local pid
    for pid in "${children[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok:   $*"; }

serial=0
# start_target KIND [FIELDS [EXTRA ARGS...]]: starts yad or the Qt target with FIELDS line
# edits, output in $work/out; sets target_pid and target_window.
start_target() {
    local kind=$1 fields=${2:-1}
    shift 2 2>/dev/null || shift
    serial=$((serial + 1))
    local title="qelvan-target-$serial"
    if [ "$kind" = yad ]; then
        if [ "$fields" = 1 ]; then
            yad --entry --title="$title" >"$work/out" 2>/dev/null &
        else
            local formfields=()
            for ((i = 0; i < fields; i++)); do formfields+=(--field="f$i"); done
            yad --form "${formfields[@]}" --title="$title" >"$work/out" 2>/dev/null &
        fi
    else
        "$qt_target" --title "$title" --fields "$fields" "$@" >"$work/out" 2>/dev/null &
    fi
    target_pid=$!
    children+=("$target_pid")
    target_window=$("$driver" --find-window "$title")
}

# finish_target: waits (bounded) for the target to exit; sets target_status and target_text
# (a yad form's trailing "|" removed, so both targets answer alike).
finish_target() {
    local i
    for ((i = 0; i < 200; i++)); do
        kill -0 "$target_pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$target_pid" 2>/dev/null; then
        kill "$target_pid"
        wait "$target_pid" 2>/dev/null
        target_status=timeout
    else
        wait "$target_pid"
        target_status=$?
    fi
    target_text=$(cat "$work/out")
    [ "$kind_now" = yad ] && [ "$fields_now" != 1 ] && target_text=${target_text%|}
}

# check KIND FIELDS NAME EXPECTED SEQUENCE...: types the sequences into a fresh target and
# compares what it printed on Enter.
check() {
    kind_now=$1 fields_now=$2
    local name=$3 expected=$4
    shift 4
    start_target "$kind_now" "$fields_now"
    if [ -z "$target_window" ]; then
        fail "$kind_now: $name: the target window did not appear"
        return
    fi
    "$driver" --window "$target_window" "$@" || fail "$kind_now: $name: driver exit status $?"
    finish_target
    if [ "$target_status" != 0 ]; then
        fail "$kind_now: $name: target exit status $target_status, text '$target_text'"
    elif [ "$target_text" != "$expected" ]; then
        fail "$kind_now: $name: expected '$expected', got '$target_text'"
    else
        pass "$kind_now: $name"
    fi
}

spare_before=$("$driver" --spare-keycodes)
echo "spare keycodes at start: $spare_before"

# 1,000 distinct Chinese characters, every tenth one repeated at once.
many=""
for ((i = 0; i < 1000; i++)); do
    printf -v c "\\u$(printf %04x $((0x4E00 + i * 19)))"
    many+=$c
    ((i % 10 == 9)) && many+=$c
done

for kind in yad qt; do
    #     kind  fields name                         expected          sequences...
    check $kind 1 "Chinese and escaped specials" '中文&+(){}%^~' '中文&{+}{(}{)}{{}{}}{%}{^}{~}~'
    check $kind 1 "space, Latin-1, beyond the BMP" 'a b é𠀀ü' 'a b é𠀀ü~'
    check $kind 1 "Left then Backspace" 'ac' 'abc{LEFT}{BACKSPACE}~'
    check $kind 1 "Left Left then Delete" 'ac' 'abc{left}{Left}{DEL}~'
    check $kind 1 "Right after Left" 'abxc' 'abc{LEFT}{LEFT}{RIGHT}x{ENTER}'
    check $kind 1 "Backspace and Enter as characters" '甲丙' "$(printf '甲乙\b丙\r')"
    check $kind 1 "Shift on a group" 'ABc?' '+(ab)c+/~'
    check $kind 1 "Ctrl+A then Backspace clears" 'x' '文字^(a){BS}x~'
    check $kind 1 "sequences one after another" '一二三' '一' '二' '三~'
    check $kind 2 "Tab to the next field" '左|右' '左{TAB}右~'

    # Escape cancels: a non-zero status and no text.
    kind_now=$kind fields_now=1
    start_target "$kind" 1
    "$driver" --window "$target_window" 'abc{ESC}'
    status=$?
    finish_target
    if [ -n "$target_window" ] && [ "$status" = 0 ] && [ "$target_status" != 0 ] &&
        [ "$target_status" != timeout ] && [ -z "$target_text" ]; then
        pass "$kind: Escape cancels"
    else
        fail "$kind: Escape: window '$target_window', driver status $status, target status $target_status, text '$target_text'"
    fi
    # A malformed sequence types nothing and stops the driver (status 2).
    start_target "$kind" 1
    "$driver" --window "$target_window" 'ok' 'bad{' 'never~'
    status=$?
    "$driver" --window "$target_window" '~'
    finish_target
    if [ -n "$target_window" ] && [ "$status" = 2 ] && [ "$target_text" = ok ]; then
        pass "$kind: malformed types nothing"
    else
        fail "$kind: malformed: window '$target_window', driver status $status, text '$target_text'"
    fi

    # Ctrl+V pastes what another process put on the clipboard.
    "$qt_target" --title qelvan-clipboard-owner --clipboard '貼上 paste' >/dev/null 2>&1 &
    owner=$!
    children+=("$owner")
    "$driver" --find-window qelvan-clipboard-owner >/dev/null
    # GTK pastes asynchronously: give the owner time to answer before Enter.
    check $kind 1 "Ctrl+V" 'x貼上 paste' --pause 500 'x^v' '~'
    kill "$owner"
    wait "$owner" 2>/dev/null
done

# A window that has closed: activating it changes nothing and does not crash.
kind_now=qt fields_now=1
start_target qt 1
closed=$target_window
kill "$target_pid"
wait "$target_pid" 2>/dev/null
"$driver" --window "$closed" '{ESC}'
status=$?
[ "$status" = 0 ] && pass "closed window" || fail "closed window: driver exit status $status"

# Slots are given back when the typist is killed mid-run.
for sig in TERM INT; do
    start_target qt 1
    set -m  # a background job of a script ignores SIGINT unless job control is on
    "$driver" --window "$target_window" --pause 20000 '中文字' &
    typist=$!
    set +m
    for ((i = 0; i < 200; i++)); do
        [ "$("$driver" --spare-keycodes)" -lt "$spare_before" ] && break
        sleep 0.05
    done
    bound=$("$driver" --spare-keycodes)
    kill -s "$sig" "$typist"
    wait "$typist"
    status=$?
    spare_now=$("$driver" --spare-keycodes)
    kill "$target_pid" 2>/dev/null
    wait "$target_pid" 2>/dev/null
    if [ "$bound" -lt "$spare_before" ] && [ "$spare_now" = "$spare_before" ] && [ "$status" -gt 128 ]; then
        pass "slots restored on SIG$sig"
    else
        fail "SIG$sig: spare keycodes $spare_before, $bound while typing, $spare_now after; status $status"
    fi
done

# Long texts last: every keymap change makes the window manager reload its keymap, and after
# a thousand characters it takes a while to catch up (new windows wait for it).
for kind in yad qt; do
    start_ms=$(date +%s%3N)
    check $kind 1 "1000 Chinese characters" "$many" "$many~"
    echo "      (1000 characters typed and received in $(($(date +%s%3N) - start_ms)) ms)"
done

# Slots are given back after every run above.
spare_after=$("$driver" --spare-keycodes)
[ "$spare_after" = "$spare_before" ] && pass "slots restored after normal exits" ||
    fail "spare keycodes: $spare_before before, $spare_after after"

echo "$failures failure(s)"
[ "$failures" = 0 ]
