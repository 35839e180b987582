/*
 * Keeps the look and state of one button and draws it onto a window it shares with others. Setters
 * store a value and, where it shows, ask the window to repaint the button's rectangle; changes of
 * name or of the checked state go to the accessibility functions instead or as well. Painting
 * later reads the stored fields and builds the button in layers: face, picture, caption, mark,
 * progress bar, highlight frame. Without a surface nothing is repainted or reported, but the
 * button can still be grabbed as a pixmap.
 */
#include "windows/control_button.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

#include "data/characters.h"
#include "windows/keyboard_accessible.h"

namespace qelvan {

namespace {
// The size at which shrinking a caption stops; one still too wide is then wrapped.
constexpr double kSmallestPoints = 7;

}  // namespace

// The lowest byte is red, so 0xFF8000 gives red 0, green 128, blue 255.
QColor colourOf(Colour c) {
    // 0x00BBGGRR
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

Button buttonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return Button::Left;
        case Qt::RightButton:
            return Button::Right;
        case Qt::MiddleButton:
            return Button::Middle;
        default:
            return Button::Other;
    }
}

ControlButton::ControlButton(QWidget* surface, Face face) : surface_(surface), face_(face) {}

// This only schedules a repaint, so several setters called in a row can end in a single drawing.
void ControlButton::update() const {
    if (surface_) surface_->update(geometry_);
}

void ControlButton::setGeometry(const QRect& geometry) {
    if (geometry == geometry_) return;
    // Called before and after the move, so that both the place left and the new one are redrawn.
    update();
    geometry_ = geometry;
    update();
}

void ControlButton::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    // Measuring and wrapping a caption takes time in proportion to its length, and the whole
    // of a huge one would hold the keyboard up for seconds at every drawing.
    shown_ = caption.size() > kLongestCaption ? leftCharacters(caption, kLongestCaption) : caption;
    update();
    // A control called by a spoken name is told renamed when that changes.
    if (surface_ && spokenName_.isEmpty()) controlNameChanged(surface_, *this);
}

void ControlButton::setSpokenName(const QString& name) {
    if (name == spokenName_) return;
    spokenName_ = name;
    if (surface_) controlNameChanged(surface_, *this);
}

void ControlButton::setChecked(bool checked) {
    if (checked_ == checked) return;
    // The first value only makes the control a toggle and is not reported; later flips are.
    const bool changed = checked_.has_value();
    checked_ = checked;
    if (surface_ && changed) controlChecked(surface_, *this);
}

void ControlButton::setBackColour(Colour colour) {
    if (colour == backColour_) return;
    backColour_ = colour;
    update();
}

void ControlButton::setColours(Swatch swatch) {
    // The back colour goes first, since the early return below would skip it when only the text
    // colour is unchanged.
    setBackColour(swatch.back);
    if (swatch.text == textColour_) return;
    textColour_ = swatch.text;
    update();
}

void ControlButton::setPalette(const Palette& palette) {
    // Palettes are compared by address and kept by pointer, so the one passed must outlive its use
    // here.
    if (&palette == palette_) return;
    palette_ = &palette;
    update();
}

void ControlButton::setFont(const QFont& font) {
    // Equal fonts can differ in which attributes were set explicitly, and the painter fills in the
    // others from its device, so the mask counts too.
    if (font == font_ && font.resolveMask() == font_.resolveMask()) return;
    font_ = font;
    update();
}

void ControlButton::setFontSize(double points) {
    if (font_.pointSizeF() == points) return;
    font_.setPointSizeF(points);
    update();
}

void ControlButton::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void ControlButton::setProgress(std::optional<double> progress) {
    // None and 0 differ: 0 draws an empty track, none draws no bar.
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

void ControlButton::setMark(const QString& mark) {
    if (mark == mark_) return;
    mark_ = mark;
    update();
}

void ControlButton::setHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    update();
}

void ControlButton::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    update();
}

QPixmap ControlButton::grab() const {
    QPixmap pixmap(geometry_.size());
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Cancels the translation in paint(): a button at (120, 40) lands at (0, 0) of the pixmap.
    p.translate(-geometry_.topLeft());
    paint(p);
    return pixmap;
}

// Drawn in the control's own coordinates and clipped to it, as a widget of its own would be:
// neighbours overlap by a pixel, and the later one drawn is on top.
void ControlButton::paint(QPainter& p) const {
    if (geometry_.isEmpty()) return;
    p.save();
    p.translate(geometry_.topLeft());
    // Intersecting keeps the clip already set on the painter, such as the part of the window being
    // repainted.
    p.setClipRect(rect(), Qt::IntersectClip);
    p.setFont(font_);
    const QRect r = rect();
    const QPalette palette = surface_ ? surface_->palette() : QApplication::palette();
    if (face_ == Face::Standard) {
        QStyleOptionButton option;
        // This must come first: it fills the option from the whole window, and the lines below
        // replace the palette, rectangle and state with the button's own.
        if (surface_) option.initFrom(surface_);
        option.palette = palette;
        option.rect = r;
        option.state &= ~(QStyle::State_Window | QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (underMouse_) option.state |= QStyle::State_MouseOver;
        option.state |= held_ ? QStyle::State_Sunken : QStyle::State_Raised;
        // Styles may keep animations per style object, and here that would be the one window
        // shared by its buttons.
        option.styleObject = nullptr;
        p.fillRect(r, palette.button());
        QStyle* style = surface_ ? surface_->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButtonBevel, &option, &p, surface_);
    } else {
        p.fillRect(r, colourOf(backColour_));
        const QColor light = colourOf(palette_->bevelLight);
        const QColor dark = colourOf(palette_->bevelDark);
        // Swapping light and dark when held makes the face look pressed in.
        p.setPen(held_ ? dark : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(held_ ? light : dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    const QPoint shift = held_ ? QPoint(1, 1) : QPoint();
    if (!picture_.isNull()) {
        // The size in logical pixels: a 64 pixel picture of ratio 2 counts as 32, and starts at x
        // = 9 in a button 50 wide.
        const QSize size = picture_.deviceIndependentSize().toSize();
        p.drawPixmap(
            QRect(QPoint((r.width() - size.width()) / 2, (r.height() - size.height()) / 2) + shift,
                  size),
            picture_);
    }
    if (!shown_.isEmpty()) {
        p.setPen(face_ == Face::Graphical ? colourOf(textColour_)
                                          : palette.color(QPalette::ButtonText));
        // A caption wider than the button (a long phrase tail, a hint) is drawn smaller, and
        // broken over lines when even that is not enough, rather than cut off.
        QFont f = p.font();
        const int available = r.width() - 2;
        auto widthOf = [&](const QFont& font) {
            return QFontMetrics(font).size(Qt::TextShowMnemonic, shown_).width();
        };
        // From 12 points the steps are 10.8, 9.72, 8.75, 7.87, 7.09 and then 7, where the clamp
        // ends the loop. A font already at 7 or less is left as it is.
        while (widthOf(f) > available && f.pointSizeF() > kSmallestPoints)
            f.setPointSizeF(std::max(kSmallestPoints, f.pointSizeF() * 0.9));
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (widthOf(f) > available) flags |= Qt::TextWrapAnywhere;
        p.setFont(f);
        p.drawText(r.translated(shift), flags, shown_);
    }
    if (!mark_.isEmpty()) {
        // Starts from the button's font, not the shrunken one, so a long caption does not make the
        // mark smaller.
        QFont f = font_;
        f.setPointSizeF(font_.pointSizeF() * 0.8);
        f.setBold(true);
        p.setFont(f);
        const QRect box = QFontMetrics(p.font()).boundingRect(mark_).adjusted(-2, 0, 2, 0);
        // In a button 50 wide, right() is 49; a box 12 wide covers columns 37 to 48 and leaves the
        // edge line visible.
        const QRect at(r.right() - box.width(), r.top() + 1, box.width(), box.height());
        p.fillRect(at, colourOf(palette_->mark.back));
        p.setPen(colourOf(palette_->mark.text));
        p.drawText(at, Qt::AlignCenter, mark_);
    }
    if (progress_) {
        // A bar filling from the left, a sixth of the button high: the click comes when it
        // is full.
        const int h = std::max(2, r.height() / 6);
        // bottom() is the last row inside, hence the + 1: a button 40 high has a bar of 6, on rows
        // 34 to 39.
        p.fillRect(QRect(r.left(), r.bottom() - h + 1, r.width(), h),
                   colourOf(palette_->progressTrack));
        p.fillRect(QRect(r.left(), r.bottom() - h + 1, int(r.width() * *progress_), h),
                   colourOf(palette_->progressFill));
    }
    if (highlighted_) {
        // Black outside, yellow inside: one of the two stands out against any colour.
        const int t = std::max(2, std::min(r.width(), r.height()) / 8);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::NoBrush);
        auto frame = [&](QRect box, const QColor& colour) {
            p.fillRect(QRect(box.left(), box.top(), box.width(), t), colour);
            p.fillRect(QRect(box.left(), box.bottom() - t + 1, box.width(), t), colour);
            p.fillRect(QRect(box.left(), box.top(), t, box.height()), colour);
            p.fillRect(QRect(box.right() - t + 1, box.top(), t, box.height()), colour);
        };
        frame(r, Qt::black);
        frame(r.adjusted(t, t, -t, -t), QColor(255, 230, 0));
    }
    p.restore();
}

}  // namespace qelvan
