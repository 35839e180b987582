// Draws the keyboard's own icon into a PNG file for the desktop entry and the icon theme.
//
//   qelvan_render_icon OUTPUT.png SIZE
//
// Runs at build time on any display, the offscreen one included.

#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

#include "windows/artwork.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    bool ok = false;
    const int size = args.size() == 3 ? args[2].toInt(&ok) : 0;
    if (!ok || size <= 0) {
        std::fprintf(stderr, "usage: qelvan_render_icon OUTPUT.png SIZE\n");
        return 2;
    }
    const QPixmap icon = qelvan::keyboardIcon(false).pixmap(size, size);
    if (icon.isNull() || !icon.save(args[1], "PNG")) {
        std::fprintf(stderr, "qelvan_render_icon: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
