// Draws the keyboard's own icon into a file for the desktop entry and the icon theme: a PNG of
// the given size, or a scalable SVG.
//
//   qelvan_render_icon OUTPUT.png SIZE
//   qelvan_render_icon OUTPUT.svg
//
// Runs at build time on any display, the offscreen one included.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "windows/artwork.h"

namespace {

bool writeSvg(const QString& path) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(qelvan::kIconGrid, qelvan::kIconGrid));
    svg.setViewBox(QRect(0, 0, qelvan::kIconGrid, qelvan::kIconGrid));
    svg.setTitle(QStringLiteral("Qelvan"));
    QPainter p;
    if (!p.begin(&svg)) return false;
    qelvan::paintKeyboardIcon(p, false);
    return p.end();
}

bool writePng(const QString& path, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(size / double(qelvan::kIconGrid), size / double(qelvan::kIconGrid));
    qelvan::paintKeyboardIcon(p, false);
    p.end();
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    const bool svg = args.size() == 2 && args[1].endsWith(QLatin1String(".svg"));
    bool ok = false;
    const int size = args.size() == 3 ? args[2].toInt(&ok) : 0;
    if (!svg && (!ok || size <= 0)) {
        std::fprintf(stderr, "usage: qelvan_render_icon OUTPUT.png SIZE | OUTPUT.svg\n");
        return 2;
    }
    if (!(svg ? writeSvg(args[1]) : writePng(args[1], size))) {
        std::fprintf(stderr, "qelvan_render_icon: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
