#pragma once

#include <QString>
#include <memory>

#include "platform/desktop.h"
#include "platform/keystroke_sender.h"

namespace qelvan::compositor {
class CompositorInput;
}

namespace qelvan::ibus {

class IbusRoute;

// The desktop of a Wayland compositor without virtual keyboards for clients (GNOME, KDE
// Plasma), where native applications are reached through IBus: the keyboard's own windows
// and the X11 applications are X11 windows under XWayland, handled by the X11 desktop given.
// The pointer moves through the compositor's own route where there is one (input may be
// null); notice is what the user hears of that route when the keyboard starts.
std::unique_ptr<Desktop> createIbusDesktop(std::shared_ptr<IbusRoute> route,
                                           std::unique_ptr<Desktop> x11,
                                           std::shared_ptr<compositor::CompositorInput> input,
                                           QString notice);
// Types into the application in front: an X11 one through the X11 sender given, a native one
// with text through IBus and its edit keys through the compositor's route (input). Where that
// route is null or stops taking requests, keys are dropped and keysNotice (unless empty: told
// already) goes to the route's notice handler, once.
std::unique_ptr<KeystrokeSender> createIbusKeystrokeSender(
    std::shared_ptr<IbusRoute> route, std::unique_ptr<KeystrokeSender> x11,
    std::shared_ptr<compositor::CompositorInput> input, QString keysNotice);

}  // namespace qelvan::ibus
