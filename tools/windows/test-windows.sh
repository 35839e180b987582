#!/bin/bash
# Builds Qelvan for 64-bit Windows with mingw-w64 in build-win and tests it under Wine on a
# private X desktop: the unit tests (offscreen), the Win32 backend, and the keyboard typing into
# a Win32 application; the installer, installed and uninstalled silently. Leaves
# build-win/qelvan-windows.zip, the folder a Windows user unpacks, and
# build-win/qelvan-windows-setup.exe, the installer of the same folder.
#
#   tools/windows/test-windows.sh
#
# Installs mingw-w64, Wine and NSIS with apt when they are missing. Qt for mingw, of the host Qt's
# version, is looked for in $QELVAN_QT_MINGW (default /opt/qt6-mingw); when it is not there, or
# is another version, it is unpacked from qt6-mingw.tar.xz in ../shared/windows beside the
# checkout where that is the host's version, or else built from Debian's source with
# tools/windows/build-qt-mingw.sh into /opt/qt6-mingw-VERSION (about 20 minutes on 2 cores,
# once).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$top/build-win
jobs=$(nproc)
qt=${QELVAN_QT_MINGW:-/opt/qt6-mingw}

export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
# The tests check the grid of the tables themselves: the keyboard learns nothing here.
export QELVAN_LEARNING=off
# No .NET or Gecko installer prompts, and no menu entries on this machine for the Windows Start
# menu shortcuts of the installer's test.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# The keyboard's window, found within 20 s of the start of the program, is the keyboard's (any
# other size is the message box of a table error). Sets X and Y, its place.
keyboard_shows() {
    local id=""
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name '^Qelvan$' 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "FAIL: no window" >&2; return 1; }
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH $HEIGHT" = "575 213" ] || { echo "FAIL: a ${WIDTH}x$HEIGHT window" >&2; return 1; }
}
close_keyboard() { xdotool mousemove $((X + 560)) $((Y + 16)) sleep 0.2 click 1; }

# The program from the zip, unpacked alone, starts on the bundled tables and closes.
smoke_test_zip() {
    echo "== the program from qelvan-windows.zip"
    local dir pid
    dir=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-zip.XXXXXX")
    cmake -E chdir "$dir" cmake -E tar xf "$build/qelvan-windows.zip"
    (cd "$dir/qelvan" && exec wine qelvan.exe) >"$dir/qelvan.log" 2>&1 &
    pid=$!
    keyboard_shows || { kill "$pid"; return 1; }
    close_keyboard
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then echo "FAIL: close did not end it" >&2; kill "$pid"; return 1; fi
    rm -rf "$dir"
    echo "PASS"
}

# The data of a registry value, or nothing when there is none.
reg_value() {
    { wine reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' |
        sed -n "s/^    $2    REG_[A-Z_]*    //p"
}

# qelvan-windows-setup.exe as a user runs it, in a Wine prefix of its own made anew (a user who
# never had Qelvan): a silent install over an older version, with start at login; the keyboard
# from its Start menu shortcut; silent uninstalls, keeping the settings and removing them.
test_installer() (
    echo "== the installer qelvan-windows-setup.exe"
    export WINEPREFIX=$build/wineprefix-installer
    local tmp version appdata local_appdata instdir_win instdir shortcut settings stage
    local uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Qelvan'
    local run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
    fail() { echo "FAIL: $*" >&2; exit 1; }
    # Everything the prefix runs, the uninstaller's copy of itself in the temporary folder and
    # the keyboard included, has ended (a minute at most).
    all_ended() { timeout 60 wineserver -w || fail "$1: still running after a minute"; }
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/qelvan-installer.XXXXXX")
    trap 'wineserver -k 2>/dev/null || true; rm -rf "$tmp" "$WINEPREFIX"' EXIT  # 700 MB
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    stage=$build/src/zip-stage/qelvan

    rm -rf "$WINEPREFIX"
    WINEARCH=win64 wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
    local_appdata=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
    instdir_win="$local_appdata\\Programs\\Qelvan"
    instdir=$(winepath -u "$instdir_win" 2>/dev/null)
    shortcut="$(winepath -u "$appdata" 2>/dev/null)/Microsoft/Windows/Start Menu/Programs/Qelvan.lnk"
    settings="$(winepath -u "$local_appdata" 2>/dev/null)/qelvan/qelvan.conf"
    [ -n "$version" ] && [ -n "$local_appdata" ] || fail "no version or no user folder"

    # An older version first, made from the same script, and settings of the user's.
    makensis -V1 -WX -NOCD -DVERSION=0.9.0 -DOUTFILE="$tmp/older-setup.exe" \
        "$build/src/installer/qelvan.nsi" >/dev/null
    wine "$tmp/older-setup.exe" /S || fail "the older installer failed"
    all_ended "the older install"
    [ -f "$instdir/qelvan.exe" ] || fail "nothing installed in $instdir_win"
    [ "$(reg_value "$uninstall_key" DisplayVersion)" = 0.9.0 ] || fail "the older version is not installed"
    mkdir -p "$(dirname "$settings")"
    printf '[dwell]\r\nms=1200\r\n' >"$settings"  # a setting that leaves the window's size
    cp "$settings" "$tmp/settings"
    printf 'older' >"$instdir/qelvan.exe"  # an older program, to be replaced

    wine "$build/qelvan-windows-setup.exe" /S /START-AT-LOGIN || fail "the installer failed"
    all_ended "the install"
    # The folder holds the build's files and the uninstaller, no others.
    diff -r -x uninstall.exe "$stage" "$instdir" >/dev/null || fail "the installed files differ from the build's"
    [ -f "$instdir/uninstall.exe" ] || fail "no uninstaller"
    cmp -s "$settings" "$tmp/settings" || fail "the install over the older one lost the settings"
    local name want got
    for name in DisplayName DisplayVersion Publisher DisplayIcon UninstallString QuietUninstallString; do
        case $name in
            DisplayName) want=Qelvan ;;
            DisplayVersion) want=$version ;;
            Publisher) want="Qelvan developers" ;;
            DisplayIcon) want="$instdir_win\\qelvan.exe,0" ;;
            UninstallString) want="\"$instdir_win\\uninstall.exe\"" ;;
            QuietUninstallString) want="\"$instdir_win\\uninstall.exe\" /S" ;;
        esac
        got=$(reg_value "$uninstall_key" "$name")
        [ "$got" = "$want" ] || fail "uninstall entry: $name is '$got', not '$want'"
    done
    [ -f "$shortcut" ] || fail "no Start menu shortcut"
    got=$(reg_value "$run_key" Qelvan)
    case $got in
        "\"$instdir_win\\qelvan.exe\" "*--at-login*) ;;
        *) fail "start at login: the Run value is '$got'" ;;
    esac

    # The keyboard, started as from the Start menu, shows on the bundled tables; while it runs,
    # an install over it fails and leaves it as it was; it ends at its close button.
    wine start /unix "$shortcut" >"$tmp/qelvan.log" 2>&1
    keyboard_shows || fail "the keyboard from the shortcut"
    ! wine "$build/qelvan-windows-setup.exe" /S || fail "an install over the running keyboard did not fail"
    diff -r -x uninstall.exe "$stage" "$instdir" >/dev/null || fail "an install over the running keyboard changed files"
    close_keyboard
    all_ended "the keyboard after its close button"
    cp "$settings" "$tmp/settings"  # as the keyboard left them

    wine "$instdir_win\\uninstall.exe" /S || fail "the uninstaller failed"
    all_ended "the uninstall"
    [ ! -e "$instdir" ] || fail "the uninstall left $instdir: $(ls -A "$instdir" | head -n 5 | tr '\n' ' ')"
    [ ! -e "$shortcut" ] || fail "the uninstall left the shortcut"
    ! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall left the uninstall entry"
    [ -z "$(reg_value "$run_key" Qelvan)" ] || fail "the uninstall left the start at login"
    cmp -s "$settings" "$tmp/settings" || fail "the uninstall did not keep the settings"

    # Asked to, the uninstaller removes the settings too.
    wine "$build/qelvan-windows-setup.exe" /S || fail "the installer failed"
    all_ended "the second install"
    [ -z "$(reg_value "$run_key" Qelvan)" ] || fail "start at login without being asked"
    wine "$instdir_win\\uninstall.exe" /S /REMOVE-SETTINGS || fail "the uninstaller failed"
    all_ended "the second uninstall"
    [ ! -e "$instdir" ] && [ ! -e "$(dirname "$settings")" ] ||
        fail "the uninstall asked to remove the settings left $(dirname "$settings") or $instdir"
    echo "PASS"
)

# ---- On the X desktop (run through tests/desktop/run-desktop.sh) ------------------------------
if [ "${1:-}" = --on-desktop ]; then
    # One wineserver for the whole run, ended after it. Wine starts its services with the first
    # program: start them here with their output elsewhere, or they would hold ctest's output
    # pipes open and every test would wait for them.
    wineserver -p
    trap 'wineserver -k' EXIT
    QT_QPA_PLATFORM=offscreen wine "$build/tests/windows/tst_win32desktop.exe" --gtest_list_tests \
        </dev/null >/dev/null 2>&1
    cd "$build"
    # Left out here: tst_soak, a long random session of platform-independent logic (it runs in
    # the Linux run; under Wine it takes minutes); tst_tablefiles and tst_hostiletables, whose
    # helpers make their Big5 input with Qt's ICU codec, which this Qt has not.
    ctest --output-on-failure -j"$jobs" -L unit -E '^(tst_soak|tst_hostiletables)$'
    ctest --output-on-failure -L desktop
    smoke_test_zip
    test_installer
    exit 0
fi

step() { echo "== test-windows: $*"; }
start=$(date +%s)

# ---- Tools --------------------------------------------------------------------------------------
pkgs="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 cmake qt6-base-dev
      libgtest-dev xvfb xauth openbox xdotool x11-utils imagemagick fonts-arphic-uming nsis"
missing=""
for p in $pkgs; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    step "installing$missing"
    export DEBIAN_FRONTEND=noninteractive
    "$top/tools/apt-get.sh" update -qq   # waits for the package locks
    "$top/tools/apt-get.sh" install -y -qq --no-install-recommends $missing >/dev/null
fi

# ---- Qt for mingw -------------------------------------------------------------------------------
# It must be the host Qt's version: the cross build runs the host's moc, uic and rcc. The
# prebuilt one is used where it is that version (Debian 12's 6.4.2); elsewhere (Debian 13's
# 6.8.2) one of the host's version is built once into a prefix named after it.
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed -e 's/^[0-9]*://' -e 's/[+~-].*//')
mingw_qt_version() {
    sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$1/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake" 2>/dev/null | head -n 1
}
if [ -z "${QELVAN_QT_MINGW:-}" ]; then
    prebuilt=$(cd "$top/.." && pwd)/shared/windows/qt6-mingw.tar.xz
    if [ ! -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] && [ -f "$prebuilt" ]; then
        step "unpacking the prebuilt Qt for mingw into /opt"
        tar -C /opt -xf "$prebuilt"
    fi
    [ "$(mingw_qt_version "$qt")" = "$host_qt" ] || qt=/opt/qt6-mingw-$host_qt
fi
if [ ! -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    step "building Qt $host_qt for mingw into $qt (about 20 minutes)"
    "$top/tools/windows/build-qt-mingw.sh" "$qt"
fi
[ "$(mingw_qt_version "$qt")" = "$host_qt" ] ||
    { echo "Qt for mingw in $qt is $(mingw_qt_version "$qt"), the host's Qt is $host_qt" >&2; exit 1; }

# ---- GoogleTest for mingw, from Debian's source ---------------------------------------------
gtest=$build/googletest-install
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    step "building GoogleTest for mingw"
    cmake -S /usr/src/googletest -B "$build/googletest" \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$gtest" >/dev/null
    cmake --build "$build/googletest" -j"$jobs" >/dev/null
    cmake --install "$build/googletest" >/dev/null
fi

# ---- The Windows build ----------------------------------------------------------------------
step "building"
cmake -S "$top" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$gtest" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine)" \
    -DCMAKE_BUILD_TYPE=Release -DQELVAN_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs"
listing=$(cmake -E chdir "$build" cmake -E tar tf qelvan-windows.zip)
grep -qx 'qelvan/qelvan.exe' <<<"$listing" || { echo "qelvan.exe is not in the zip" >&2; exit 1; }
[ -f "$build/qelvan-windows-setup.exe" ] || { echo "no qelvan-windows-setup.exe" >&2; exit 1; }
built=$(date +%s)

# ---- The Wine prefix: 64-bit, its windows left unmanaged (much faster under a window manager) --
if [ ! -f "$WINEPREFIX/.qelvan-ready" ]; then
    step "creating the Wine prefix"
    rm -rf "$WINEPREFIX"
    WINEARCH=win64 wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.qelvan-ready"
fi

step "testing under Wine"
"$top/tests/desktop/run-desktop.sh" "$0" --on-desktop
end=$(date +%s)
step "passed: build $((built - start)) s, tests $((end - built)) s"
