#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/desktop.h"

namespace qelvan::compositor {
class CompositorInput;
}

namespace qelvan {

// The desktop of a Wayland session whose native applications the keyboard reaches only through
// the user's input method (GNOME, KDE Plasma): the keyboard's own windows and the X11
// applications are X11 windows under XWayland, handled by the X11 desktop given; the pointer
// moves through the compositor's route (pointer, may be null); notice is what the user hears
// when the keyboard starts, and noticeHandler hands on where the text route tells of trouble.
std::unique_ptr<Desktop> createXwaylandDesktop(
    std::unique_ptr<Desktop> x11, std::shared_ptr<compositor::CompositorInput> pointer,
    QString notice, std::function<void(std::function<void(const QString&)>)> noticeHandler);

}  // namespace qelvan
