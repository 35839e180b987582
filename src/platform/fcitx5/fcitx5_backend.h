#pragma once

#include <functional>
#include <memory>

#include "platform/desktop.h"
#include "platform/keystroke_sender.h"

namespace qelvan::fcitx5 {

class Fcitx5Route;

// The desktop of a Wayland session where the user's fcitx5 runs with the keyboard's addon
// (KWin with fcitx5 as its input method, GNOME with fcitx5 in place of ibus-daemon): native
// applications are reached through fcitx5, the keyboard's own windows and the X11
// applications are X11 windows under XWayland, handled by the X11 desktop given.
std::unique_ptr<Desktop> createFcitx5Desktop(std::shared_ptr<Fcitx5Route> route,
                                             std::unique_ptr<Desktop> x11);
// Types into the application in front: an X11 one over XTest, a native one
// through fcitx5.
std::unique_ptr<KeystrokeSender> createFcitx5KeystrokeSender(std::shared_ptr<Fcitx5Route> route);
// Where the compositor offers a virtual keyboard (sway): types into a field fcitx5 has through
// the compositor's input-method protocol through fcitx5, anything else through the virtual
// keyboard's sender, made only when first needed: sway 1.7 with an input method crashes at
// the next focus on a text field after a virtual keyboard has gone, so one that is never
// needed is never made.
std::unique_ptr<KeystrokeSender> createFcitx5BesideVirtualKeyboardSender(
    std::shared_ptr<Fcitx5Route> route,
    std::function<std::unique_ptr<KeystrokeSender>()> makeVirtualKeyboard);

}  // namespace qelvan::fcitx5
