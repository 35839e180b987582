#pragma once

#include <memory>

#include "platform/desktop.h"
#include "platform/keystroke_sender.h"

namespace qelvan::wayland {

class WaylandSession;

// The desktop of a compositor that offers virtual keyboards and the list of toplevels; the
// keyboard's own windows stay X11 windows (under XWayland), handled by the X11 desktop given.
std::unique_ptr<Desktop> createWaylandDesktop(std::shared_ptr<WaylandSession> session,
                                              std::unique_ptr<Desktop> x11);
std::unique_ptr<KeystrokeSender> createWaylandKeystrokeSender(
    std::shared_ptr<WaylandSession> session);

}  // namespace qelvan::wayland
