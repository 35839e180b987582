#!/bin/bash
# Click-to-text on the kinds of desktop, in one run: Xvfb with openbox (XTest into a GTK 4
# application under X11), headless GNOME Shell and headless KWin with ibus-wayland (IBus into
# a native GTK 4 application), and headless KWin with fcitx5 as its input method (through the
# keyboard's fcitx5 addon, when the build has it), and headless sway (its virtual keyboard; with
# fcitx5 as its input method, the addon). Each round clicks a cell of the keyboard over XTest and times
# until the application's field has the character; the keyboard's own pause before typing
# (0.046 s) and starting xdotool (3-7 ms) are part of it.
#
#   tools/bench-click-to-text.sh [BUILD_FOLDER [ROUNDS]]     default build, 9
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
rounds=${2:-9}
cmake --build "$build" -j2 --target qelvan >/dev/null || exit 1
measure=$top/bench/click-to-text/measure.sh
args=("$build/src/qelvan" "$top/tests/ibustyping/gtk4-entry.py" "$top/tests/keyboard-desktop/tables" "$rounds")
summary() {
    sort -n | awk -v name="$1" '
        /^[0-9]+$/ { v[n++] = $1 } /lost/ { lost++ }
        END { if (n == 0) { printf "%-34s no figures\n", name; exit }
              printf "%-34s median %3d ms  min %3d  max %3d  (%d rounds, %d lost)\n",
                     name, v[int((n - 1) / 2)], v[0], v[n - 1], n, lost }'
}
"$top/tests/desktop/run-desktop.sh" "$measure" "${args[@]}" x11 2>/dev/null | summary "Xvfb + openbox, XTest"
"$top/tests/desktop/run-gnome.sh" "$measure" "${args[@]}" wayland \
    2>/dev/null | summary "GNOME Shell 43, IBus"
"$top/tests/desktop/run-kwin.sh" "$measure" "${args[@]}" wayland \
    2>/dev/null | summary "KWin 5.27 + ibus-wayland, IBus"
if [ -e "$build/fcitx5/addon-lib/libqelvan-fcitx5.so" ]; then
    "$top/tests/desktop/run-kwin.sh" --fcitx5 "$build/fcitx5" "$measure" "${args[@]}" wayland \
        2>/dev/null | summary "KWin 5.27 + fcitx5, the addon"
fi
"$top/tests/desktop/run-sway.sh" "$measure" "${args[@]}" wayland \
    2>/dev/null | summary "sway, virtual keyboard"
if [ -e "$build/fcitx5/addon-lib/libqelvan-fcitx5.so" ]; then
    "$top/tests/desktop/run-sway.sh" --fcitx5 "$build/fcitx5" "$measure" "${args[@]}" wayland \
        2>/dev/null | summary "sway + fcitx5, the addon"
fi
