#!/bin/bash
# Installs the Debian packages built by build-packages.sh on this machine with apt-get, runs the
# packages' own smoke test (debian/tests/smoke, what autopkgtest runs) on them, and starts the
# keyboard as a desktop menu would: from the desktop entry's Exec line in its Path.
# Checks that the packages hold the bundled tables, that their dependencies would bring every
# library the program loads onto a fresh Debian, and that the keyboard comes up with those
# tables, from the entry of each bundled set (the Zhuyin and Cantonese sets' when their folders
# are in the source tree). Run it through tests/desktop/run-desktop.sh; it needs root (apt-get) and exits 77
# without it. The packages are removed again at the end unless they were installed before.
#
#   test-package.sh PACKAGES_FOLDER SOURCE_FOLDER
#
# Screenshots go to $QELVAN_SHOTS when it is set.
set -u
packages=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-package.XXXXXX")
chmod 755 "$work"  # apt's download user reads the package from here
shots=${QELVAN_SHOTS:-$work}
mkdir -p "$shots"
data=/usr/share/qelvan/tables
entry=/usr/share/applications/io.github.qelvan.Qelvan.desktop
# The other bundled sets: folder name, then desktop entry id.
other_sets="tables-zhuyin:io.github.qelvan.Qelvan.Zhuyin tables-jyutping:io.github.qelvan.Qelvan.Jyutping"
tables="a1 a2 a3 b1 b2 b3 c1 c2 c3 d1 d2 d3 e G wtt wttp"

[ "$(id -u)" = 0 ] || { echo "test-package: installing needs root; skipping" >&2; exit 77; }
apt_get="$(cd "$(dirname "$0")/../.." && pwd)/tools/apt-get.sh"   # waits for the package locks
# One package test at a time on a machine (or in a chroot shared by several runs): another
# run's install or purge of the same packages would pull them from under this one.
exec 9>/var/tmp/qelvan-package-test.lock
flock -w 600 9 || { echo "test-package: another run's package test held the machine for 10 minutes" >&2; exit 1; }
for tool in dpkg-deb dpkg-parsechangelog apt-get apt-cache xdotool import convert identify fc-match; do
    command -v "$tool" >/dev/null || { echo "test-package: $tool is missing; skipping" >&2; exit 77; }
done

installed_before=
dpkg-query -W -f='${Status}' qelvan 2>/dev/null | grep -q "install ok installed" && installed_before=1
# The packages of this source: the program, its tables, the IBus module.
names="qelvan qelvan-data qelvan-ibus qelvan-fcitx5"
qpid=
cleanup() {
    [ -n "$qpid" ] && kill "$qpid" 2>/dev/null
    if [ -z "$installed_before" ] && dpkg-query -W qelvan >/dev/null 2>&1; then
        DEBIAN_FRONTEND=noninteractive "$apt_get" purge -y -qq $names \
            >/dev/null 2>&1
    fi
    [ -n "${QELVAN_SHOTS:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    import -window root "$shots/package-failure.png" 2>/dev/null
    [ -f "$work/qelvan.log" ] && { echo "--- keyboard's output:" >&2; cat "$work/qelvan.log" >&2; }
    exit 1
}
step() { echo "== $*"; }

step "the packages"
for t in $tables; do
    [ -s "$source/tables/$t.txt" ] || fail "the bundled table $t.txt is missing from $source/tables"
done
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
debs=
for name in $names; do
    deb=$(ls "$packages/${name}_${version}"_*.deb 2>/dev/null | head -n1)
    [ -n "$deb" ] || fail "no ${name}_${version}_*.deb in $packages"
    debs="$debs $deb"
    echo "$(basename "$deb"): Depends: $(dpkg-deb -f "$deb" Depends)"
    dpkg-deb -x "$deb" "$work/root"
done

step "the packages' contents"
for path in /usr/bin/qelvan $entry /usr/share/icons/hicolor/32x32/apps/qelvan.png; do
    [ -s "$work/root$path" ] || fail "$path is not in the package"
done
for t in $tables; do
    cmp -s "$source/tables/$t.txt" "$work/root$data/$t.txt" || fail "$data/$t.txt differs from the bundled table"
done
other_entries=
for other in $other_sets; do
    set_dir=${other%%:*}
    [ -d "$source/$set_dir" ] || continue
    set_entry=/usr/share/applications/${other#*:}.desktop
    other_entries="$other_entries $set_entry"
    [ -s "$work/root$set_entry" ] || fail "$set_entry is not in the package"
    for t in $tables NOTICE; do
        [ "$t" = NOTICE ] || t=$t.txt
        cmp -s "$source/$set_dir/$t" "$work/root/usr/share/qelvan/$set_dir/$t" ||
            fail "/usr/share/qelvan/$set_dir/$t differs from the bundled table"
    done
done
[ "$(identify -format '%m %wx%h' "$work/root/usr/share/icons/hicolor/32x32/apps/qelvan.png")" = "PNG 32x32" ] ||
    fail "the icon is not a 32x32 PNG"
for e in $entry $other_entries; do
    [ -f "$work/root$e" ] || continue
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$work/root$e" || fail "$e is not valid"
    fi
    grep -q '^Name\[zh_TW\]=' "$work/root$e" && grep -q '^Comment\[zh_TW\]=' "$work/root$e" ||
        fail "$e has no Traditional Chinese name and comment"
done

step "install with apt-get"
DEBIAN_FRONTEND=noninteractive "$apt_get" install -y -qq $debs \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
for name in $names; do
    dpkg-query -W -f='${Status}' "$name" | grep -q "install ok installed" || fail "$name is not installed"
done

step "the packages' smoke test (debian/tests/smoke)"
(cd "$work" && env -u DISPLAY "$source/debian/tests/smoke") || fail "the smoke test failed"

step "a fresh machine would get everything the program loads"
# The packages that installing qelvan pulls in, followed through every dependency (any of the
# alternatives of a dependency would do; all of them are counted).
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances qelvan 2>/dev/null |
    sed -E 's/^ *\|?(Pre)?Depends: //; s/[<>]//g; s/:.*$//' | sort -u >"$work/closure"
needed=$(ldd /usr/bin/qelvan | awk '/=> \//{print $3}')
plugin=$(dpkg-query -S '*/qt6/plugins/platforms/libqxcb.so' 2>/dev/null | head -n1 | sed 's/^[^ ]* //')
[ -n "$plugin" ] || fail "no X11 platform plugin installed"
needed="$needed $plugin $(ldd "$plugin" | awk '/=> \//{print $3}')"
font=$(fc-match -f '%{file}' 'AR PL UMing TW')
fc-list ':lang=zh-tw' file | grep -qF "$font" || fail "the font Qt asks for ($font) has no Traditional Chinese"
needed=$(echo $needed "$font" | tr ' ' '\n' | sort -u)
# The package of each file, asked once for all; dpkg knows a library by /lib or /usr/lib.
variants() { echo "$1"; realpath "$1"; echo "${1#/usr}"; echo "/usr$1"; }
declare -A package_of
while IFS= read -r line; do
    package_of["${line#*: }"]=${line%%:*}
done < <(for f in $needed; do variants "$f"; done | sort -u | xargs dpkg-query -S 2>/dev/null |
    grep -v '^diversion' | grep -v ', ')
owners=
missing=
for f in $needed; do
    p=
    for v in $(variants "$f"); do p=${package_of[$v]:-}; [ -n "$p" ] && break; done
    [ -n "$p" ] || fail "no package owns $f"
    owners="$owners $p"
    grep -qx "$p" "$work/closure" || missing="$missing $p($f)"
done
[ -z "$missing" ] || fail "needed but not among qelvan's dependencies:$missing"
echo "$(echo $needed | wc -w) files from $(echo $owners | tr ' ' '\n' | sort -u | wc -l) packages, all among $(wc -l <"$work/closure") dependencies"

# Share of dark pixels inside cell $2 (0-41) of screenshot $1: a drawn character, or none.
ink() {
    local x=$((8 + 32 * ($2 % 6) + 4)) y=$((40 + 24 * ($2 / 6) + 4))
    convert "$1" -crop "25x17+$x+$y" +repage -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:
}
dark() { awk -v v="$1" 'BEGIN { exit !(v > 0.03) }'; }

# Starts the keyboard as the menu does from desktop entry $1, which must start it in folder $2,
# and checks that its window comes up with the greeting of that folder's G.txt (cells 0-23);
# screenshot $3. Leaves the keyboard running as $qpid, its window as $window.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Settings of its own: a set chosen in an earlier run's tray menu would change what "Qelvan"
# starts.
export XDG_CONFIG_HOME="$work/config"
start_from() {
    local entry=$1 data=$2 shot=$3 exec_line path c
    field() { sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$entry" | head -n1; }
    exec_line=$(field Exec)
    path=$(field Path)
    echo "$(basename "$entry"): Exec=$exec_line Path=$path"
    [ "$path" = "$data" ] || fail "$entry starts in '$path', not in $data"
    # Field codes (%f, %u, ...) stand for files the launcher passes; there are none here.
    exec_line=$(echo "$exec_line" | sed -E 's/ ?%[fFuUdDnNickvm]//g')
    (cd "$path" && eval "exec $exec_line") >"$work/qelvan.log" 2>&1 &
    qpid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --classname '^qelvan$' | head -n1)
    [ -n "$window" ] || fail "no keyboard window"
    [ "$(readlink "/proc/$qpid/cwd")" = "$data" ] || fail "working directory $(readlink "/proc/$qpid/cwd")"
    [ "$(readlink "/proc/$qpid/exe")" = /usr/bin/qelvan ] || fail "running $(readlink "/proc/$qpid/exe")"
    sleep 0.5
    import -window "$window" "$shot"
    for c in 0 5 23; do
        dark "$(ink "$shot" $c)" || fail "cell $c is blank at the start: no greeting from $data/G.txt"
    done
}

step "start it from the desktop entry"
before=$(ls -A "$data")
start_from "$entry" "$data" "$shots/package-start.png"
# Pointing at a key fills the grid with its group from the bundled a2.txt.
eval "$(xdotool getwindowgeometry --shell "$window")"
size="$WIDTH $HEIGHT"
xdotool mousemove $((X + 200)) $((Y + 150)) sleep 0.2 mousemove $((X + 216 + 32 * 0 + 16)) $((Y + 32 + 16 * 10 + 8))
sleep 0.5
import -window "$window" "$shots/package-hover.png"
for c in 24 30 41; do
    dark "$(ink "$shots/package-hover.png" $c)" || fail "cell $c is blank after pointing at key 1010"
done
[ "$(ls -A "$data")" = "$before" ] || fail "the keyboard changed its data folder: $(ls -A "$data")"
kill -0 "$qpid" 2>/dev/null || fail "the keyboard ended"

for other in $other_sets; do
    set_data=/usr/share/qelvan/${other%%:*}
    set_entry=/usr/share/applications/${other#*:}.desktop
    [ -f "$set_entry" ] || continue
    step "start it from $(basename "$set_entry")"
    # One keyboard a session: the one before goes before the next starts.
    kill "$qpid"
    wait "$qpid" 2>/dev/null
    qpid=
    xdotool mousemove 1020 760  # off the keyboard: the greeting, not a key's group, is checked
    before=$(ls -A "$set_data")
    start_from "$set_entry" "$set_data" "$shots/package-${other%%:*}-start.png"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # Any other size is the message box of a table error.
    [ "$WIDTH $HEIGHT" = "$size" ] || fail "a ${WIDTH}x$HEIGHT window, not the keyboard's $size"
    [ "$(ls -A "$set_data")" = "$before" ] || fail "the keyboard changed its data folder: $(ls -A "$set_data")"
    kill -0 "$qpid" 2>/dev/null || fail "the keyboard ended"
done
echo "PASS"
