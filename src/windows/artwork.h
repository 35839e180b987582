#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstdint>
#include <vector>

#include "data/boards.h"

namespace qelvan {

// The keyboard's pictures, drawn by the program itself.
enum class Picture { None, Backspace, Delete, Tab, Enter, Minimise, Close, BoardClose };

// The picture drawn at the given scale of its own size.
QPixmap pictureOf(Picture picture, double scale = 1);
// The window background at one size: the base colour speckled by up to noise/2 either way
// (0: plain). Each paint takes the pixels of the part it draws; the whole picture is never
// kept (a window-sized image for the window's life).
class BackgroundTexture {
  public:
    BackgroundTexture() = default;
    BackgroundTexture(QSize size, Colour base, int noise);
    QSize size() const { return size_; }
    // The pixels of that part of the texture, clipped to it.
    QImage part(QRect rect) const;

  private:
    QSize size_;
    std::vector<std::uint8_t> speckles_;  // a pixel's index in colours_, row by row
    std::vector<QRgb> colours_;           // the base colour, then each speckle's
};
// The shuttle on its launch pad; the composition board's carries an up-arrow mark.
QIcon keyboardIcon(bool withUpArrowMark);
// The same drawing on a painter, on a grid of kIconGrid units square (for the icon files).
inline constexpr int kIconGrid = 32;
void paintKeyboardIcon(QPainter& painter, bool withUpArrowMark);
// The same picture at the given scale of its 32 pixels.
QPixmap keyboardPicture(bool withUpArrowMark, double scale = 1);
// Pointer over the Send button: a black arrow pointing up in a yellow frame.
QCursor sendCursor(double scale = 1);
// The arrow, four-way arrow or text pointer drawn at the given scale of the usual 32 pixels.
QCursor drawnCursor(Qt::CursorShape shape, double scale);

}  // namespace qelvan
