#!/usr/bin/env bash
# Builds the Qt that the Windows build of Qelvan links: a static Qt (Core, Gui, Widgets, Test, the
# windows and offscreen platform plugins, the Windows styles; no ICU, OpenGL or network) for
# 64-bit Windows, with Debian's mingw-w64, from Debian's own qt6-base source package of the same
# version as the installed qt6-base-dev, whose moc, uic and rcc the cross build uses. About 20
# minutes on 2 cores; run once, then point the Windows build at the prefix
# (tools/windows/test-windows.sh does both).
#   usage: build-qt-mingw.sh [PREFIX]   (default /opt/qt6-mingw)
# Needs root for apt: it installs qt6-base-dev, mingw-w64 (posix threads), cmake, ninja and
# dpkg-dev, and adds Debian's deb-src entry for a moment when apt has none.
set -euo pipefail
prefix=${1:-/opt/qt6-mingw}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DEBIAN_FRONTEND=noninteractive
apt_get=$here/../apt-get.sh   # waits for the package locks
"$apt_get" install -y --no-install-recommends qt6-base-dev g++-mingw-w64-x86-64-posix \
    gcc-mingw-w64-x86-64-posix cmake ninja-build dpkg-dev >/dev/null
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)

# The project's mingw toolchain, kept beside the prefix: Qt's own toolchain file loads it from
# there for the builds that use this Qt.
mkdir -p "$(dirname "$prefix")"
toolchain=$prefix-toolchain.cmake
cp "$here/../../cmake/mingw-w64-x86_64.cmake" "$toolchain"

# Debian's source of the host Qt's version; with a deb-src entry added for the download if apt
# has none.
src_list=/etc/apt/sources.list.d/qelvan-qt-mingw-src.sources
if ! apt-get source --print-uris "qt6-base=$version" >/dev/null 2>&1; then
    mirror=$( (cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources 2>/dev/null || true) |
        grep -o -m1 'http[^ ]*/debian/\?$\|http[^ ]*/debian/\? ' | head -n 1 | tr -d ' ')
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "${mirror%/}" "$codename" >"$src_list"
    trap 'rm -rf "$work"; rm -f "$src_list"; "$apt_get" update >/dev/null' EXIT
    "$apt_get" update >/dev/null
fi
(cd "$work" && apt-get source --download-only "qt6-base=$version" >/dev/null)
tar -C "$work" -xf "$work"/qt6-base_*.orig.tar.xz
source_dir=$(echo "$work"/qtbase-everywhere-src-*)

cmake -S "$source_dir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$work=/src" -DCMAKE_C_FLAGS="-ffile-prefix-map=$work=/src" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_dynamicgl=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_testlib=ON -DFEATURE_icu=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_accessibility=ON >"$work/configure.log" ||
    { tail -n 50 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" ||
    { tail -n 50 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >/dev/null
echo "Qt for Windows installed in $prefix (toolchain: $toolchain)"
