// Writes the keyboard's icon as a Windows .ico file: 16 to 128 pixel images, each a 32-bit bitmap
// with its transparency mask, which every Windows version reads, and a 256 pixel one stored as
// PNG, as Explorer's large views and high-resolution displays take it.
//   qelvan-icon OUTPUT.ico
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cstdio>
#include <vector>

#include "windows/artwork.h"

namespace {

void put16(QByteArray& out, unsigned v) {
    const quint16 le = qToLittleEndian(quint16(v));
    out.append(reinterpret_cast<const char*>(&le), 2);
}
void put32(QByteArray& out, unsigned v) {
    const quint32 le = qToLittleEndian(quint32(v));
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// One image of the icon: a bitmap header, the colour rows bottom up (blue, green, red, alpha),
// then the mask rows bottom up, a set bit for each fully transparent pixel.
QByteArray bitmapEntry(const QImage& image) {
    const int w = image.width(), h = image.height();
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray out;
    put32(out, 40);     // header size
    put32(out, w);      // width
    put32(out, 2 * h);  // height of colour and mask together
    put16(out, 1);      // planes
    put16(out, 32);     // bits a pixel
    put32(out, 0);      // no compression
    put32(out, w * h * 4 + maskStride * h);
    for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution, palette
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            out.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
            out.append(char(qAlpha(p)));
        }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

QByteArray pngEntry(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    std::vector<QByteArray> entries;
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.scale(size / double(qelvan::kIconGrid), size / double(qelvan::kIconGrid));
        qelvan::paintKeyboardIcon(p, false);
        p.end();
        entries.push_back(size < 256 ? bitmapEntry(image) : pngEntry(image));
    }

    QByteArray ico;
    put16(ico, 0);  // reserved
    put16(ico, 1);  // an icon, not a cursor
    put16(ico, unsigned(entries.size()));
    unsigned offset = 6 + 16 * unsigned(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const char side = char(sizes[i] % 256);  // 0 stands for 256
        ico.append(side).append(side);           // width, height
        ico.append(char(0)).append(char(0));     // no palette, reserved
        put16(ico, 1);                           // planes
        put16(ico, 32);                          // bits a pixel
        put32(ico, unsigned(entries[i].size()));
        put32(ico, offset);
        offset += unsigned(entries[i].size());
    }
    for (const QByteArray& entry : entries) ico.append(entry);

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size()) {
        std::fprintf(stderr, "qelvan-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
