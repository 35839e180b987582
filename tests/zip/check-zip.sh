#!/bin/bash
# Checks what the Windows zip carries: qelvan.exe without symbols or debugging information, the
# licence, the licence texts of Qt with the note naming the Qt version linked, and each bundled
# table set with its NOTICE (the Zhuyin and Cantonese sets, when their folders are in the
# source tree, each in a folder of its own with its README); the program's icon sizes and its
# version resource's copyright line. Runs on the build machine.
#
#   check-zip.sh ZIP SOURCE_FOLDER OBJDUMP QT_VERSION
set -u
zip=$(realpath "$1")
source=$(realpath "$2")
objdump=$3
qt_version=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-check-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v "$objdump" >/dev/null || { echo "check-zip: $objdump is missing; skipping" >&2; exit 77; }

cmake -E chdir "$work" cmake -E tar tf "$zip" | sed 's|/$||' | sort >"$work/listing" ||
    fail "cannot list $zip"
tables="a1 a2 a3 b1 b2 b3 c1 c2 c3 d1 d2 d3 e G wtt wttp"
expected="qelvan/qelvan.exe
qelvan/LICENSE.txt
qelvan/NOTICE
qelvan/licenses/README.txt
qelvan/licenses/GPL-3.txt
qelvan/licenses/LGPL-3.txt"
for t in $tables; do expected="$expected
qelvan/$t.txt"; done
other_sets=
for set_dir in tables-zhuyin tables-jyutping; do
    [ -d "$source/$set_dir" ] || continue
    other_sets="$other_sets $set_dir"
    expected="$expected
qelvan/$set_dir/NOTICE
qelvan/$set_dir/README.txt"
    for t in $tables; do expected="$expected
qelvan/$set_dir/$t.txt"; done
done
missing=$(sort <<<"$expected" | comm -23 - "$work/listing")
[ -z "$missing" ] || fail "not in $(basename "$zip"):"$'\n'"$missing"
echo "$(grep -c . <<<"$expected") expected files among the $(wc -l <"$work/listing") entries"

cmake -E chdir "$work" cmake -E tar xf "$zip" || fail "cannot unpack $zip"
dir=$work/qelvan
cmp -s "$source/LICENSE" "$dir/LICENSE.txt" || fail "LICENSE.txt is not the project's LICENSE"
cmp -s "$source/tables/NOTICE" "$dir/NOTICE" || fail "NOTICE is not the tables' NOTICE"
for t in $tables; do
    cmp -s "$source/tables/$t.txt" "$dir/$t.txt" || fail "$t.txt differs from the bundled table"
    for set_dir in $other_sets; do
        cmp -s "$source/$set_dir/$t.txt" "$dir/$set_dir/$t.txt" ||
            fail "$set_dir/$t.txt differs from the bundled table"
    done
done
grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$dir/licenses/LGPL-3.txt" || fail "LGPL-3.txt is not the LGPL"
grep -q "GNU GENERAL PUBLIC LICENSE" "$dir/licenses/GPL-3.txt" || fail "GPL-3.txt is not the GPL"
grep -q "Qt $qt_version " "$dir/licenses/README.txt" || fail "the Qt note does not name Qt $qt_version"
! grep -q '@[A-Za-z_0-9]*@' "$dir/licenses/README.txt" || fail "the Qt note has an unfilled @VARIABLE@"

# No debugging sections and no symbol table left in the program.
"$objdump" -h "$dir/qelvan.exe" >"$work/sections" || fail "$objdump cannot read qelvan.exe"
debug=$(grep -o '\.debug_[a-z_]*' "$work/sections" | sort -u | tr '\n' ' ')
[ -z "$debug" ] || fail "qelvan.exe has debugging sections: $debug"
symbols=$("$objdump" -t "$dir/qelvan.exe" | grep -c '^\[')
[ "$symbols" = 0 ] || fail "qelvan.exe has $symbols symbols"
echo "qelvan.exe: $(stat -c %s "$dir/qelvan.exe") bytes, no symbols or debugging sections"

# The icon Explorer shows, up to its largest views, and the version with its copyright line.
command -v wrestool >/dev/null || fail "wrestool (icoutils) is missing"
wrestool -x -t 14 "$dir/qelvan.exe" >"$work/icon.ico" || fail "qelvan.exe has no icon"
icon_sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
[ "$icon_sizes" = "16 24 32 48 64 128 256 " ] || fail "the icon has the sizes $icon_sizes"
wrestool -x --raw -t 16 "$dir/qelvan.exe" | iconv -f UTF-16LE -t UTF-8 -c | tr -c '[:print:]' '\n' >"$work/version"
grep -q "^LegalCopyright" "$work/version" && grep -q "^Copyright (C) [0-9]* Qelvan developers" "$work/version" ||
    fail "the version resource has no copyright line"
echo "icon sizes: $icon_sizes; $(grep '^Copyright' "$work/version")"
echo "PASS"
