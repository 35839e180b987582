/*
 * Draws the button pictures, icon, cursors and speckled background in code, without image files.
 * Pictures and cursors share one path: canvas() makes a transparent pixmap sized for the screen's
 * pixel ratio, the painter is scaled, and small helpers draw in fixed units. One function paints
 * the icon, whether into a pixmap or through an icon engine at the size asked for. The background
 * works differently: its constructor fills a colour table and a byte per pixel, and part() turns a
 * rectangle of them into an image.
 */
#include "windows/artwork.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qelvan {
namespace {

// A transparent picture of w x h logical pixels at the given scale, as sharp as the screen's
// pixels allow; paint on it in unscaled units after QPainter::scale(scale, scale).
QPixmap canvas(int w, int h, double scale = 1) {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Rounded up so that no edge is cut off: 27 x 13 at scale 1.25 and ratio 2 is 67.5 x 32.5, so
    // 68 x 33 pixels. The ratio set on the pixmap makes the painter apply it, which leaves only
    // the scale to the caller.
    QPixmap pixmap(int(std::ceil(w * scale * ratio)), int(std::ceil(h * scale * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Draws a shaft and a filled triangle whose point is at the end of the line. d is the direction
// and n is at right angles to it. From (25, 6.5) to (12, 6.5) with head 4, d is (-1, 0) and the
// base corners are (16, 4.1) and (16, 8.9).
void arrow(QPainter& p, QPointF from, QPointF to, double head) {
    p.drawLine(from, to);
    // The lower bound of 1 avoids a division by zero when both points are the same.
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    QPolygonF tip{to, to - d * head + n * head * 0.6, to - d * head - n * head * 0.6};
    // This brush stays set on the painter, so a caller that draws an outline afterwards has to
    // clear it.
    p.setBrush(p.pen().color());
    p.drawPolygon(tip);
}

void cross(QPainter& p, QRectF r) {
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

// A small yellow frame with a black arrow pointing up.
void upArrowMark(QPainter& p, QRectF r) {
    p.setPen(QPen(QColor(40, 40, 0), 1));
    p.setBrush(QColor(255, 220, 0));
    p.drawRect(r);
    p.setPen(QPen(Qt::black, std::max(1.0, r.width() / 8)));
    arrow(p, QPointF(r.center().x(), r.bottom() - r.height() * 0.15),
          QPointF(r.center().x(), r.top() + r.height() * 0.15), r.width() * 0.35);
}

// A red circular button with a white cross.
QPixmap closeButton(int width, int height, double scale) {
    QPixmap pm = canvas(width, height, scale);
    QPainter p(&pm);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight sits up and to the left of the middle. Its place and radius are fractions of
    // the size: for 16 x 16, centre (6, 5) and radius 9.
    QRadialGradient g(QPointF(width * 0.375, height * 0.3125), std::min(width, height) * 0.5625);
    g.setColorAt(0, QColor(255, 120, 110));
    g.setColorAt(1, QColor(190, 20, 20));
    p.setBrush(g);
    p.setPen(QPen(QColor(120, 0, 0), 1));
    // Inset by half a unit so that the outline, one unit wide, stays inside the picture.
    p.drawEllipse(QRectF(0.5, 0.5, width - 1, height - 1));
    p.setPen(QPen(Qt::white, 2));
    const double side = std::min(width, height) * 0.375;
    cross(p, QRectF((width - side) / 2, (height - side) / 2, side, side));
    return pm;
}

}  // namespace

QPixmap pictureOf(Picture picture, double scale) {
    switch (picture) {
        case Picture::None:
            return {};
        case Picture::Backspace: {
            QPixmap pm = canvas(27, 13, scale);
            QPainter p(&pm);
            p.scale(scale, scale);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 1.6));
            cross(p, QRectF(2, 3, 7, 7));
            arrow(p, QPointF(25, 6.5), QPointF(12, 6.5), 4);
            return pm;
        }
        case Picture::Delete: {
            QPixmap pm = canvas(29, 14, scale);
            QPainter p(&pm);
            p.scale(scale, scale);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 1.6));
            arrow(p, QPointF(2, 7), QPointF(16, 7), 4);
            cross(p, QRectF(19, 3, 8, 8));
            return pm;
        }
        case Picture::Tab: {
            QPixmap pm = canvas(34, 14, scale);
            QPainter p(&pm);
            p.scale(scale, scale);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 1.6));
            arrow(p, QPointF(2, 7), QPointF(20, 7), 4);
            // arrow() has left a black brush, which would fill the box.
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(23, 2, 9, 10));
            return pm;
        }
        case Picture::Enter: {
            QPixmap pm = canvas(22, 17, scale);
            QPainter p(&pm);
            p.scale(scale, scale);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 1.8));
            p.drawLine(QPointF(18, 2), QPointF(18, 11));
            arrow(p, QPointF(18, 11), QPointF(3, 11), 4.5);
            return pm;
        }
        case Picture::Minimise: {
            QPixmap pm = canvas(13, 13, scale);
            QPainter p(&pm);
            p.scale(scale, scale);
            p.fillRect(QRect(2, 8, 9, 3), Qt::black);
            return pm;
        }
        case Picture::Close:
            return closeButton(16, 16, scale);
        case Picture::BoardClose:
            return closeButton(14, 15, scale);
    }
    // Reached only by a value without a case above; it gets a null pixmap, as None does.
    return {};
}

// Builds the colour table first, with the base at index 0 and the shades at 1 to noise, then
// scatters those indices over the picture. A negative width or height becomes 0.
BackgroundTexture::BackgroundTexture(QSize size, Colour base, int noise)
    : size_(size.expandedTo(QSize(0, 0))) {
    // Speckles placed by a small xorshift generator (the sequence is the texture: a point
    // written later over an earlier one wins), kept as the index of their colour, a byte a
    // pixel: a quarter of the picture's memory, and a paint needs only a table lookup a pixel.
    const int red = int(base & 0xFF), green = int(base >> 8 & 0xFF), blue = int(base >> 16 & 0xFF);
    noise = std::clamp(noise, 0, 255);  // a byte tells the speckle; the themes use up to 29
    colours_.push_back(qRgb(red, green, blue));
    for (int k = 0; k < noise; ++k) {
        // Shades lie on both sides of the base, and green moves twice as far as red and blue. With
        // noise 4 they run from -2 to 1.
        const int shade = k - noise / 2;
        colours_.push_back(qRgb(red + shade / 2, green + shade, blue + shade / 2));
    }
    const int width = size_.width(), height = size_.height();
    speckles_.assign(std::size_t(width) * std::size_t(height), 0);
    // Also guards the remainders below, which would divide by zero for an empty picture or no
    // noise.
    if (speckles_.empty() || noise == 0) return;
    // The seed must not be zero, because shifts and xors of zero give zero for ever.
    std::uint32_t state = 0x5eed;  // a fixed seed keeps the texture the same at every start
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // One draw for every six pixels, so 120 x 60 gets 1200; points that coincide leave fewer
    // speckles. Each round takes the shade, then x, then y, and another order would change the
    // texture.
    for (int i = 0; i < width * height / 6; ++i) {
        const auto speckle = std::uint8_t(1 + next() % std::uint32_t(noise));
        const std::uint32_t x = next() % std::uint32_t(width);
        const std::uint32_t y = next() % std::uint32_t(height);
        speckles_[std::size_t(y) * std::size_t(width) + x] = speckle;
    }
}

QImage BackgroundTexture::part(QRect rect) const {
    // The image covers only what lies inside the texture, so it can be smaller than the rectangle
    // asked for, and is null when they do not meet.
    rect &= QRect(QPoint(0, 0), size_);
    QImage image(rect.size(), QImage::Format_RGB32);
    for (int row = 0; row < rect.height(); ++row) {
        const std::uint8_t* from = speckles_.data() +
                                   std::size_t(rect.top() + row) * std::size_t(size_.width()) +
                                   std::size_t(rect.left());
        QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(row));
        // Every stored byte is at most noise, so it stays within the table. RGB32 has the layout
        // of QRgb, so the colours are copied as they are.
        for (int x = 0; x < rect.width(); ++x) to[x] = colours_[from[x]];
    }
    return image;
}

// Paints in units of the icon grid, so the caller scales the painter first. The pen, brush and
// render hint are left changed.
void paintKeyboardIcon(QPainter& p, bool withUpArrowMark) {
    p.setRenderHint(QPainter::Antialiasing);
    // Launch pad and tower.
    p.fillRect(QRect(2, 27, 28, 4), QColor(90, 90, 90));
    p.fillRect(QRect(23, 6, 3, 21), QColor(200, 60, 30));
    // Orange tank, white orbiter with black nose, two boosters.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 120, 40));
    p.drawRoundedRect(QRectF(13, 5, 6, 22), 3, 3);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(9.5, 3, 3, 24), 1.5, 1.5);
    p.drawRoundedRect(QRectF(19.5, 3, 3, 24), 1.5, 1.5);
    QPainterPath orbiter;
    orbiter.moveTo(6, 27);
    orbiter.lineTo(6, 14);
    orbiter.quadTo(6, 8, 9, 6);
    orbiter.lineTo(9, 27);
    // The path is left open; filling it joins the last point to the first.
    p.drawPath(orbiter);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(7, 6, 2, 3));
    // Comes last because it covers parts of the pad, the tower and a booster.
    if (withUpArrowMark) upArrowMark(p, QRectF(19, 19, 12, 12));
}

namespace {

// Draws the icon at whatever size is asked for (tray, taskbar, a scaled display): sharp at
// every size, and nothing is drawn before it is shown.
class KeyboardIconEngine : public QIconEngine {
  public:
    explicit KeyboardIconEngine(bool withUpArrowMark) : mark_(withUpArrowMark) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        // The painter belongs to the caller, so its transform, pen and brush are put back
        // afterwards.
        painter->save();
        painter->translate(rect.topLeft());
        // Width and height scale separately, so a rectangle that is not square stretches the icon.
        // Mode and state are ignored: a disabled icon looks the same.
        painter->scale(rect.width() / double(kIconGrid), rect.height() / double(kIconGrid));
        paintKeyboardIcon(*painter, mark_);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new pixmap has undefined contents, and the drawing does not cover all of it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new KeyboardIconEngine(mark_); }

  private:
    const bool mark_;
};

}  // namespace

QIcon keyboardIcon(bool withUpArrowMark) {
    // The icon takes ownership of the engine and deletes it.
    return QIcon(new KeyboardIconEngine(withUpArrowMark));
}

QPixmap keyboardPicture(bool withUpArrowMark, double scale) {
    QPixmap pm = canvas(kIconGrid, kIconGrid, scale);
    QPainter p(&pm);
    p.scale(scale, scale);
    paintKeyboardIcon(p, withUpArrowMark);
    return pm;
}

QCursor sendCursor(double scale) {
    QPixmap pm = canvas(32, 32, scale);
    QPainter p(&pm);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    upArrowMark(p, QRectF(4, 2, 18, 22));
    // The hot spot is the middle of the frame, just below its top edge. It grows with the scale,
    // as the drawing does: (26, 6) at scale 2.
    return QCursor(pm, int(std::lrint(13 * scale)), int(std::lrint(3 * scale)));
}

// Draws the move cross and the text beam; any other shape gets the ordinary arrow. Each case also
// sets the hot spot in the same unscaled units as its outline.
QCursor drawnCursor(Qt::CursorShape shape, double scale) {
    QPixmap pm = canvas(32, 32, scale);
    QPainter p(&pm);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    // The mitre join keeps the corners pointed; the default bevel would cut them off.
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    QPointF hot;
    switch (shape) {
        case Qt::SizeAllCursor: {
            // Four arrows out from the middle.
            QPolygonF arm{{0, -11}, {4, -7},  {1.5, -7},  {1.5, -1.5},  {7, -1.5},  {7, -4},
                          {11, 0},  {7, 4},   {7, 1.5},   {1.5, 1.5},   {1.5, 7},   {4, 7},
                          {0, 11},  {-4, 7},  {-1.5, 7},  {-1.5, 1.5},  {-7, 1.5},  {-7, 4},
                          {-11, 0}, {-7, -4}, {-7, -1.5}, {-1.5, -1.5}, {-1.5, -7}, {-4, -7}};
            // The outline is centred on zero. The half unit puts its whole-number edges on pixel
            // centres at scale 1, so the thin pen stays crisp.
            p.drawPolygon(arm.translated(12.5, 12.5));
            hot = {12.5, 12.5};
            break;
        }
        case Qt::IBeamCursor: {
            QPolygonF beam{{4, 1},   {12, 1}, {12, 3}, {9, 3},  {9, 17}, {12, 17},
                           {12, 19}, {4, 19}, {4, 17}, {7, 17}, {7, 3},  {4, 3}};
            p.drawPolygon(beam.translated(0.5, 0.5));
            hot = {8.5, 10.5};
            break;
        }
        default: {
            QPolygonF arrowShape{{0, 0}, {0, 17}, {4, 13}, {7, 20}, {10, 19}, {7, 12}, {12, 12}};
            p.drawPolygon(arrowShape.translated(1.5, 1.5));
            hot = {1.5, 1.5};
            break;
        }
    }
    // lrint() rounds a half to the even number by default: at scale 1, 12.5 becomes 12 and 1.5
    // becomes 2.
    return QCursor(pm, int(std::lrint(hot.x() * scale)), int(std::lrint(hot.y() * scale)));
}

}  // namespace qelvan
