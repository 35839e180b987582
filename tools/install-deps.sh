#!/bin/sh
# Installs every Debian package the build, the tests and the table generator need, on Debian 12
# and on Debian 13 (clang's sanitizer runtime, libclang-rt-dev, is only recommended there).
# Safe to repeat: packages already present are skipped by apt.
set -e
pkgs="cmake g++ pkg-config qt6-base-dev qt6-svg-dev libx11-dev libxtst-dev libgtest-dev libbenchmark-dev
      xvfb xauth openbox xdotool x11-utils imagemagick fonts-arphic-uming yad xterm trayer
      bzip2 unicode-data rime-essay rime-data-luna-pinyin rime-data-terra-pinyin clang libclang-rt-dev
      rime-data-jyut6ping3 fontconfig
      desktop-file-utils icoutils"
# The Debian packages: dpkg-buildpackage, debhelper and fakeroot build them (debian/); lintian,
# appstreamcli validate and desktop-file-validate check them.
pkgs="$pkgs dpkg-dev debhelper fakeroot build-essential lintian appstream"
# ccache: the package test's second build (nocheck) takes the first one's objects.
pkgs="$pkgs ccache"
# Wayland: libwayland-client and wayland-scanner for the Wayland backend; a headless sway and
# Weston with XWayland, Qt's Wayland platform and xkbcommon for its tests.
pkgs="$pkgs libwayland-dev libwayland-bin sway weston xwayland qt6-wayland libxkbcommon-dev"
# GNOME and KDE Plasma: libibus for the IBus route into native applications; a headless
# gnome-shell (it starts IBus itself) and KWin with IBus's Wayland frontend, GTK 4 through
# Python's introspection as a native target, and ibus-chewing as the user's own engine beside
# the keyboard, for its tests.
pkgs="$pkgs libibus-1.0-dev ibus ibus-wayland gir1.2-ibus-1.0 gnome-shell kwin-wayland
      gir1.2-gtk-4.0 python3-gi dbus-daemon libglib2.0-bin ibus-chewing"
# fcitx5: its development files for the keyboard's fcitx5 addon; fcitx5 itself with a
# Traditional Chinese engine (chewing) as the user's input method of the KWin desktop test,
# and its GTK 4 module, which users with GTK_IM_MODULE=fcitx have.
pkgs="$pkgs libfcitx5core-dev libfcitx5utils-dev fcitx5-modules-dev fcitx5 fcitx5-chewing
      fcitx5-frontend-gtk4"
# KWin's fake input protocol, for the tests' client of the compositor's own pointer and keys.
pkgs="$pkgs plasma-wayland-protocols"
# Accessibility: the AT-SPI bus and a client for the desktop test of the keyboard's controls;
# the Orca screen reader, with speech-dispatcher and espeak-ng, for the test of what it says.
# libspeechd for the keyboard's own speech (auditory scanning).
pkgs="$pkgs at-spi2-core gir1.2-atspi-2.0 orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
      libspeechd-dev"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt_get="$(dirname "$0")/apt-get.sh"   # waits for the package locks
  "$apt_get" update -qq
  "$apt_get" install -y -qq --no-install-recommends $missing
fi
