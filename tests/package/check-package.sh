#!/bin/bash
# Builds the Debian package from a build folder and checks what a distributor needs of it: the
# files it carries (the program, each bundled table set with its NOTICE and desktop entry, the
# icon, the AppStream metainfo, the manual page, the copyright and the changelog), that the
# desktop entries, the metainfo and the manual page pass their validators, that the package,
# its changelog and the metainfo's release name the same version, and that lintian finds no
# error and no warning. Needs no root and no display; exits 77 when a tool is missing.
#
#   check-package.sh BUILD_FOLDER SOURCE_FOLDER
set -u
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-check-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

for tool in cpack dpkg-deb dpkg-parsechangelog lintian appstreamcli desktop-file-validate man identify; do
    command -v "$tool" >/dev/null ||
        { echo "check-package: $tool is missing; skipping (tools/install-deps.sh installs it)" >&2; exit 77; }
done

step "build the package"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack") \
    >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/cpack/qelvan_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no qelvan_*.deb in $work/cpack"

step "the files it carries"
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|; s|/$||' | sort >"$work/listing"
expected="/usr/bin/qelvan
/usr/share/doc/qelvan/copyright
/usr/share/doc/qelvan/changelog.gz
/usr/share/man/man1/qelvan.1.gz
/usr/share/metainfo/io.github.qelvan.Qelvan.metainfo.xml
/usr/share/icons/hicolor/scalable/apps/qelvan.svg
/usr/share/ibus/component/qelvan.xml"
icon_sizes="16 22 24 32 48 64 128 256 512"
for size in $icon_sizes; do
    expected="$expected
/usr/share/icons/hicolor/${size}x${size}/apps/qelvan.png"
done
# Each table set in the source tree, with the desktop entry that starts the keyboard in it.
entries=
for set in tables tables-zhuyin tables-jyutping; do
    [ -d "$source/$set" ] || continue
    case $set in
        tables) id=io.github.qelvan.Qelvan ;;
        tables-zhuyin) id=io.github.qelvan.Qelvan.Zhuyin ;;
        tables-jyutping) id=io.github.qelvan.Qelvan.Jyutping ;;
    esac
    entries="$entries $id.desktop"
    expected="$expected
/usr/share/applications/$id.desktop
/usr/share/qelvan/$set/NOTICE"
    for t in a1 a2 a3 b1 b2 b3 c1 c2 c3 d1 d2 d3 e G wtt wttp; do
        expected="$expected
/usr/share/qelvan/$set/$t.txt"
    done
done
# The IBus module, in the library folder the build chose (lib, or lib/<triplet> for /usr).
module=$(grep -E '^/usr/lib/([^/]+/)?qelvan/qelvan-ibus\.so$' "$work/listing" | head -n1)
[ -n "$module" ] || fail "the IBus module (qelvan-ibus.so) is not in the package"
# The fcitx5 addon where the build had fcitx5's development files: in fcitx5's own folders.
if [ -e "$build/fcitx5/addon-lib/libqelvan-fcitx5.so" ]; then
    grep -qE '^/usr/lib/[^/]+/fcitx5/libqelvan-fcitx5\.so$' "$work/listing" ||
        fail "the fcitx5 addon (libqelvan-fcitx5.so) is not in fcitx5's addon folder in the package"
    expected="$expected
/usr/share/fcitx5/addon/qelvan.conf"
fi
missing=$(sort <<<"$expected" | comm -23 - "$work/listing")
[ -z "$missing" ] || fail "not in the package:"$'\n'"$missing"
echo "$(grep -c . <<<"$expected") expected files among the $(wc -l <"$work/listing") entries of $(basename "$deb")"

dpkg-deb -x "$deb" "$work/root"
root=$work/root

step "the icons are what their folders say"
for size in $icon_sizes; do
    got=$(identify -format '%m %wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/qelvan.png")
    [ "$got" = "PNG ${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/qelvan.svg" &&
    grep -q '<path' "$root/usr/share/icons/hicolor/scalable/apps/qelvan.svg" ||
    fail "the scalable icon is not an SVG drawing"

step "the IBus component"
# IBus reads the file when it starts: well-formed, with the engine the keyboard switches in.
/usr/bin/python3 - "$root/usr/share/ibus/component/qelvan.xml" <<'PY' || fail "the IBus component file is not what IBus reads"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "component", root.tag
assert root.findtext("name") == "io.github.qelvan.Qelvan.IBus", root.findtext("name")
assert [e.findtext("name") for e in root.iter("engine")] == ["qelvan"]
PY

step "desktop entries"
for entry in $entries; do
    file=$root/usr/share/applications/$entry
    desktop-file-validate "$file" || fail "$entry is not valid"
    path=$(sed -n 's/^Path=//p' "$file")
    [ -f "$root$path/G.txt" ] || fail "$entry starts in $path, which holds no tables"
done

step "AppStream metainfo"
metainfo=$root/usr/share/metainfo/io.github.qelvan.Qelvan.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "the metainfo is not valid"
# Each desktop entry it launches is in the package, and each entry of the package is launched.
launchables=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo" | sort)
[ "$launchables" = "$(tr ' ' '\n' <<<"$entries" | grep . | sort)" ] ||
    fail "the metainfo launches '$launchables'; the package has'$entries'"

step "manual page"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/qelvan.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"

step "one version everywhere"
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/qelvan/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
release=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n1)
echo "package $version, changelog $changelog_version, metainfo $release"
[ "$version" = "$changelog_version" ] || fail "the changelog's last entry is $changelog_version, the package $version"
[ "$version" = "$release" ] || fail "the metainfo's last release is $release, the package $version"

step "lintian"
lintian --fail-on error,warning "$deb" 2>&1 | grep -v '^running with root privileges' | tee "$work/lintian.log"
[ "${PIPESTATUS[0]}" = 0 ] || fail "lintian: $(grep -c '^[EW]:' "$work/lintian.log") errors and warnings"
echo "PASS"
