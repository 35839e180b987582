#include "windows/control_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "data/characters.h"

namespace qelvan {

namespace {
constexpr double kSmallestPoints = 7;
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

ControlButton::ControlButton(QWidget* parent, Face face) : QWidget(parent), face_(face) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ControlButton::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    // Measuring and wrapping a caption takes time in proportion to its length, and the whole
    // of a huge one would hold the keyboard up for seconds at every drawing.
    shown_ = caption.size() > kLongestCaption ? leftCharacters(caption, kLongestCaption) : caption;
    update();
}

void ControlButton::setBackColour(Colour colour) {
    if (colour == backColour_) return;
    backColour_ = colour;
    update();
}

void ControlButton::setFontSize(double points) {
    if (font().pointSizeF() == points) return;
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
    update();
}

void ControlButton::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void ControlButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    if (face_ == Face::Standard) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.state |= held_ ? QStyle::State_Sunken : QStyle::State_Raised;
        p.fillRect(r, palette().button());
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
    } else {
        // 0x00BBGGRR
        p.fillRect(
            r, QColor(backColour_ & 0xFF, (backColour_ >> 8) & 0xFF, (backColour_ >> 16) & 0xFF));
        p.setPen(held_ ? QColor(64, 64, 64) : QColor(255, 255, 255));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(held_ ? QColor(255, 255, 255) : QColor(64, 64, 64));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    const QPoint shift = held_ ? QPoint(1, 1) : QPoint();
    if (!picture_.isNull()) {
        const QSize size = picture_.deviceIndependentSize().toSize();
        p.drawPixmap(
            QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2) + shift,
                  size),
            picture_);
    }
    if (!shown_.isEmpty()) {
        p.setPen(face_ == Face::Graphical ? QColor(Qt::black)
                                          : palette().color(QPalette::ButtonText));
        // A caption wider than the button (a long phrase tail, a hint) is drawn smaller, and
        // broken over lines when even that is not enough, rather than cut off.
        QFont f = font();
        const int available = r.width() - 2;
        auto widthOf = [&](const QFont& font) {
            return QFontMetrics(font).size(Qt::TextShowMnemonic, shown_).width();
        };
        while (widthOf(f) > available && f.pointSizeF() > kSmallestPoints)
            f.setPointSizeF(std::max(kSmallestPoints, f.pointSizeF() * 0.9));
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (widthOf(f) > available) flags |= Qt::TextWrapAnywhere;
        p.setFont(f);
        p.drawText(r.translated(shift), flags, shown_);
    }
    if (!mark_.isEmpty()) {
        QFont f = font();
        f.setPointSizeF(font().pointSizeF() * 0.8);
        f.setBold(true);
        p.setFont(f);
        const QRect box = QFontMetrics(f).boundingRect(mark_).adjusted(-2, 0, 2, 0);
        const QRect at(r.right() - box.width(), r.top() + 1, box.width(), box.height());
        p.fillRect(at, QColor(200, 40, 40));
        p.setPen(Qt::white);
        p.drawText(at, Qt::AlignCenter, mark_);
    }
    if (progress_) {
        // A bar filling from the left, a sixth of the button high: the click comes when it
        // is full.
        const int h = std::max(2, r.height() / 6);
        p.fillRect(QRect(r.left(), r.bottom() - h + 1, r.width(), h), QColor(255, 255, 255));
        p.fillRect(QRect(r.left(), r.bottom() - h + 1, int(r.width() * *progress_), h),
                   QColor(0, 90, 200));
    }
}

void ControlButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        held_ = true;
        update();
    }
    emit mouseDown(buttonOf(event->button()));
}

void ControlButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasHeld = held_ && event->button() == Qt::LeftButton;
    if (wasHeld) {
        held_ = false;
        update();
    }
    emit mouseUp(buttonOf(event->button()));
    if (wasHeld && rect().contains(event->position().toPoint())) emit clicked();
}

void ControlButton::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event->globalPosition().toPoint());
}

// The toolkit drops a movement to the point it saw last, which is where the pointer comes back
// to a window after leaving it there; entering is a movement over the control all the same.
void ControlButton::enterEvent(QEnterEvent* event) {
    emit mouseMoved(event->globalPosition().toPoint());
}

void ControlButton::setProgress(std::optional<double> progress) {
    if (progress == progress_) return;
    progress_ = progress;
    update();
}

void ControlButton::setMark(const QString& mark) {
    if (mark == mark_) return;
    mark_ = mark;
    update();
}

}  // namespace qelvan
