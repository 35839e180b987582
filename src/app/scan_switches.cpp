/*
 * While active, swallows the mouse events aimed at keyboard windows and passes each press on as a
 * Button; everything else continues to its target.
 */
#include "app/scan_switches.h"

#include <QMouseEvent>

namespace qelvan {
namespace {

Button buttonOfEvent(const QMouseEvent& event) {
    switch (event.button()) {
        case Qt::LeftButton:
            return Button::Left;
        case Qt::RightButton:
            return Button::Right;
        case Qt::MiddleButton:
            return Button::Middle;
        // Further buttons are still reported, as Other, not dropped.
        default:
            return Button::Other;
    }
}

}  // namespace

ScanSwitches::ScanSwitches(std::function<bool(QObject*)> overKeyboard,
                           std::function<void(Button)> pressed)
    : overKeyboard_(std::move(overKeyboard)), pressed_(std::move(pressed)) {}

bool ScanSwitches::eventFilter(QObject* watched, QEvent* event) {
    if (!active_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:  // a quick second press comes as one too
            // A press elsewhere, in a message box for example, must keep working as a normal
            // click.
            if (!overKeyboard_(watched)) return false;
            pressed_(buttonOfEvent(*static_cast<QMouseEvent*>(event)));
            return true;
        // Swallowed without calling pressed_, or the second press of a double click would count
        // twice.
        case QEvent::MouseButtonDblClick:  // follows the second press of a double click
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
            return overKeyboard_(watched);
        default:
            return false;
    }
}

}  // namespace qelvan
