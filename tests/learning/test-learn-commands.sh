#!/bin/sh
# test-learn-commands.sh QELVAN TABLES: --learn from a UTF-8 and a Big5 text, --learned lists
# what was learned, --forget empties it; all without a display, in the test's own folders.
qelvan=$(readlink -f "$1")
tables=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work" "$qelvan" "$@" >"$work/out" 2>"$work/err"
}
check() {  # NAME CONDITION...
    name=$1
    shift
    if "$@"; then echo "ok   $name"; else echo "FAIL $name"; cat "$work/out" "$work/err"; failed=1; fi
}

printf '我們的學校在山邊。我們的學校很大。\n' >"$work/utf8.txt"
printf '\xa7\xda\xad\xcc\xaa\xba\xbe\xc7\xae\xd5\n' >"$work/big5.txt"   # 我們的學校 in Big5
run --tables "$tables" --learn "$work/utf8.txt" "$work/big5.txt"
check learn-status [ $? = 0 ]
check learn-utf8 grep -q 'learned [1-9][0-9]* words .* from utf8.txt' "$work/out"
check learn-big5 grep -q 'learned [1-9][0-9]* words .* from big5.txt' "$work/out"
file="$work/data/qelvan/learned-words.txt"
check file-private [ "$(stat -c %a "$file")" = 600 ]
check folder-private [ "$(stat -c %a "$work/data/qelvan")" = 700 ]
run --learned
check listed grep -q '學校' "$work/out"
run --learn "$work/missing.txt" --tables "$tables"
check missing-file [ $? = 1 ] && grep -q 'cannot read' "$work/err"
run --forget
check forget-status [ $? = 0 ]
run --learned
check forgotten sh -c "! grep -q '學校' '$work/out'"
exit $failed
