#!/bin/bash
# test-wayland-typing.sh DRIVER SEAT_KEYBOARD QT_TARGET: types key sequences through the
# Wayland backend's virtual keyboard into a native Wayland Qt application and checks the exact
# text it received, while another keyboard of the seat (the user's, with a layout of its own)
# types between them and after the typist has gone. Runs in a headless Wayland session:
# tests/desktop/run-sway.sh test-wayland-typing.sh DRIVER SEAT_KEYBOARD QT_TARGET.
set -u
driver=$1
seat_keyboard=$2
qt_target=$3

backend=$("$driver" --backend)
if [ "$backend" != wayland ]; then
    echo "the compositor offers no virtual keyboard and toplevel list; skipping" >&2
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-wltyping.XXXXXX")
children=()
cleanup() {
    local pid
    exec 3>&- 4<&- 2>/dev/null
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

# The user's keyboard: key codes in on fd 3, "ok" back on fd 4.
mkfifo "$work/keys.in" "$work/keys.out"
"$seat_keyboard" <"$work/keys.in" >"$work/keys.out" &
children+=($!)
exec 3>"$work/keys.in" 4<"$work/keys.out"
read -r -t 20 line <&4 && [ "$line" = ready ] || { echo "the seat keyboard did not start"; exit 1; }
user_keys() {
    echo "$*" >&3
    read -r -t 20 line <&4 && [ "$line" = ok ]
}

# The target prints its text at each Enter and goes on.
QT_QPA_PLATFORM=wayland "$qt_target" --title qelvan-wayland-target --echo >"$work/out" 2>"$work/target.log" &
children+=($!)
if ! "$driver" --wait-active qelvan-wayland-target; then
    cat "$work/target.log"
    exit 1
fi

# The typist, kept running across the cases, as the keyboard is; one line of input a send().
mkfifo "$work/send.in" "$work/send.out"
"$driver" --target qelvan-wayland-target --stdin <"$work/send.in" >"$work/send.out" &
typist=$!
children+=($typist)
exec 5>"$work/send.in" 6<"$work/send.out"
send() {
    local s
    for s in "$@"; do
        printf '%s\n' "$s" >&5
        read -r -t 60 line <&6 && [ "$line" = sent ] || return 1
    done
}

lines_seen=0
# expect NAME EXPECTED: waits (bounded) for the target's next line and compares.
expect() {
    local name=$1 expected=$2 i got
    for ((i = 0; i < 200; i++)); do
        [ "$(wc -l <"$work/out")" -gt "$lines_seen" ] && break
        sleep 0.05
    done
    lines_seen=$((lines_seen + 1))
    got=$(sed -n "${lines_seen}p" "$work/out")
    if [ "$got" = "$expected" ]; then
        pass "$name"
    else
        fail "$name: expected '$expected', got '$got'"
    fi
}
# check NAME EXPECTED SEQUENCE...
check() {
    local name=$1 expected=$2
    shift 2
    send "$@" || fail "$name: the typist did not take the sequence"
    expect "$name" "$expected"
}

# 1,000 distinct CJK characters, every tenth repeated at once, and some beyond the BMP.
many=""
for ((i = 0; i < 1000; i++)); do
    printf -v c "\\u$(printf %04x $((0x4E00 + i * 19)))"
    many+=$c
    ((i % 10 == 9)) && many+=$c
done
beyond='𠀀𠀁𪚥𝄞😀𠀀'

#     name                              expected           sequences...
check "Chinese and escaped specials"    '中文&+(){}%^~'    '中文&{+}{(}{)}{{}{}}{%}{^}{~}~'
check "space, Latin-1, beyond the BMP"  'a b é𠀀ü'          'a b é𠀀ü~'
check "Left then Backspace"             'ac'               'abc{LEFT}{BACKSPACE}~'
check "Left Left then Delete"           'ac'               'abc{left}{Left}{DEL}~'
check "Right after Left"                'abxc'             'abc{LEFT}{LEFT}{RIGHT}x{ENTER}'
check "Shift on a group"                'ABc?'             '+(ab)c+/~'
check "Ctrl+A then Backspace clears"    'x'                '文字^(a){BS}x~'
check "sequences one after another"     '一二三'            '一' '二' '三~'
check "beyond the BMP"                  "$beyond"          "$beyond~"

# The user's keyboard types between the typist's keys with its own layout, both ways.
send '中' && user_keys 16 && send '文' && user_keys 30 && send '字~' ||
    fail "interleaved: a keyboard did not take its keys"
expect "the user's layout between the typist's keys" '中a文q字'

start_ms=$(date +%s%3N)
check "1000 Chinese characters" "$many" "$many~"
echo "      (1000 characters typed and received in $(($(date +%s%3N) - start_ms)) ms)"

# The typist ends; the user's next keys are typed with the user's layout.
exec 5>&-
wait "$typist"
status=$?
[ "$status" = 0 ] || fail "the typist exited with status $status"
user_keys 16 30 28 || fail "after exit: the user's keyboard did not take its keys"
expect "the user's layout after the typist has gone" 'aq'

echo "$failures failure(s)"
[ "$failures" = 0 ]
