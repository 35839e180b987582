#!/bin/bash
# Checks what a distributor needs of the Debian packages built by build-packages.sh: the files
# each binary package carries (the program with its icon, desktop entries, AppStream metainfo
# and manual page; the bundled table sets, each with its NOTICE; the IBus module, and no IBus
# engine), that only the IBus package brings libibus, that the desktop entries, the metainfo
# and the manual page pass their validators, that the packages, the changelog and the
# metainfo's release name the same version, and that lintian finds no error and no warning in
# the source package and the binary packages. Needs no root and no display; exits 77 when a
# tool is missing.
#
#   check-package.sh PACKAGES_FOLDER SOURCE_FOLDER
set -u
packages=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-check-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

for tool in dpkg-deb dpkg-parsechangelog lintian appstreamcli desktop-file-validate man identify; do
    command -v "$tool" >/dev/null ||
        { echo "check-package: $tool is missing; skipping (tools/install-deps.sh installs it)" >&2; exit 77; }
done

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
program=$packages/qelvan_${version}_$arch.deb
data=$packages/qelvan-data_${version}_all.deb
ibus=$packages/qelvan-ibus_${version}_$arch.deb
fcitx5=$packages/qelvan-fcitx5_${version}_$arch.deb
changes=$packages/qelvan_${version}_$arch.changes
for f in "$program" "$data" "$ibus" "$fcitx5" "$changes" "$packages/qelvan_$version.dsc"; do
    [ -f "$f" ] || fail "$(basename "$f") is not in $packages"
done

step "the files each package carries"
listing() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./|/|' | sort; }
# Each package's files, besides its copyright and changelog.
expected_program="/usr/bin/qelvan
/usr/share/man/man1/qelvan.1.gz
/usr/share/metainfo/io.github.qelvan.Qelvan.metainfo.xml
/usr/share/icons/hicolor/scalable/apps/qelvan.svg"
icon_sizes="16 22 24 32 48 64 128 256 512"
for size in $icon_sizes; do
    expected_program="$expected_program
/usr/share/icons/hicolor/${size}x${size}/apps/qelvan.png"
done
expected_data=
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
    expected_program="$expected_program
/usr/share/applications/$id.desktop"
    expected_data="$expected_data
/usr/share/qelvan/$set/NOTICE"
    for t in a1 a2 a3 b1 b2 b3 c1 c2 c3 d1 d2 d3 e G wtt wttp; do
        expected_data="$expected_data
/usr/share/qelvan/$set/$t.txt"
    done
done
# The IBus module in the multiarch library folder, where Debian keeps private libraries.
expected_ibus="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qelvan/qelvan-ibus.so"
# The fcitx5 addon in fcitx5's own folders.
expected_fcitx5="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/fcitx5/libqelvan-fcitx5.so
/usr/share/fcitx5/addon/qelvan.conf"
for p in program data ibus fcitx5; do
    deb=${!p}
    name=$(dpkg-deb -f "$deb" Package)
    expected="expected_$p"
    want=$( (echo "${!expected}"; echo "/usr/share/doc/$name/copyright"; echo "/usr/share/doc/$name/changelog.gz") | grep . | sort)
    listing "$deb" >"$work/$name.listing"
    diff <(echo "$want") "$work/$name.listing" >"$work/diff" ||
        fail "$name: files missing (<) or not expected (>):"$'\n'"$(grep '^[<>]' "$work/diff")"
    echo "$name: the $(wc -l <"$work/$name.listing") files expected; $(du -k "$deb" | cut -f1) kB"
done

step "what each package depends on"
depends_program=$(dpkg-deb -f "$program" Depends)
depends_ibus=$(dpkg-deb -f "$ibus" Depends)
depends_fcitx5=$(dpkg-deb -f "$fcitx5" Depends)
grep -q "qelvan-data (= $version)" <<<"$depends_program" || fail "qelvan does not depend on its tables: $depends_program"
grep -q "qelvan (= $version)" <<<"$depends_ibus" || fail "qelvan-ibus does not depend on qelvan: $depends_ibus"
grep -q 'libibus' <<<"$depends_ibus" || fail "qelvan-ibus does not depend on libibus: $depends_ibus"
grep -q "qelvan (= $version)" <<<"$depends_fcitx5" || fail "qelvan-fcitx5 does not depend on qelvan: $depends_fcitx5"
# The point of the split: the program alone brings no input method framework.
! grep -q 'ibus' <<<"$depends_program" || fail "qelvan depends on IBus: $depends_program"
! grep -q 'fcitx' <<<"$depends_program" || fail "qelvan depends on fcitx5: $depends_program"
# Nor the IBus piece fcitx5, nor the fcitx5 piece IBus.
! grep -q 'fcitx' <<<"$depends_ibus" || fail "qelvan-ibus depends on fcitx5: $depends_ibus"
! grep -q 'ibus' <<<"$depends_fcitx5" || fail "qelvan-fcitx5 depends on IBus: $depends_fcitx5"
[ "$(dpkg-deb -f "$data" Architecture)" = all ] || fail "qelvan-data is not architecture-independent"
echo "qelvan: $depends_program"
echo "qelvan-ibus: $depends_ibus"
echo "qelvan-fcitx5: $depends_fcitx5"

for deb in "$program" "$data" "$ibus" "$fcitx5"; do dpkg-deb -x "$deb" "$work/root"; done
root=$work/root

step "the icons are what their folders say"
for size in $icon_sizes; do
    got=$(identify -format '%m %wx%h' "$root/usr/share/icons/hicolor/${size}x${size}/apps/qelvan.png")
    [ "$got" = "PNG ${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/qelvan.svg" &&
    grep -q '<path' "$root/usr/share/icons/hicolor/scalable/apps/qelvan.svg" ||
    fail "the scalable icon is not an SVG drawing"

step "no IBus engine"
# The keyboard is no input method of IBus: nothing for IBus to list in an input-source dialog.
[ ! -e "$root/usr/share/ibus" ] || fail "a package installs into IBus's folders: $(find "$root/usr/share/ibus" -type f)"

step "desktop entries"
for entry in $entries; do
    file=$root/usr/share/applications/$entry
    desktop-file-validate "$file" || fail "$entry is not valid"
    path=$(sed -n 's/^Path=//p' "$file")
    [ -f "$root$path/G.txt" ] || fail "$entry starts in $path, which the packages fill with no tables"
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
zcat "$root/usr/share/doc/qelvan/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
release=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n1)
echo "source $version, installed changelog $changelog_version, metainfo $release"
for deb in "$program" "$data" "$ibus"; do
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$(basename "$deb") is version $(dpkg-deb -f "$deb" Version)"
done
[ "$version" = "$changelog_version" ] || fail "the installed changelog's last entry is $changelog_version, the source $version"
[ "$version" = "$release" ] || fail "the metainfo's last release is $release, the source $version"

step "lintian (source and binary packages)"
lintian --fail-on error,warning "$changes" 2>&1 | grep -v '^running with root privileges' | tee "$work/lintian.log"
[ "${PIPESTATUS[0]}" = 0 ] || fail "lintian: $(grep -c '^[EW]:' "$work/lintian.log") errors and warnings"
echo "PASS"
