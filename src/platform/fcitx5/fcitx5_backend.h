#pragma once

#include <functional>
#include <memory>

#include "platform/desktop.h"
#include "platform/keystroke_sender.h"

namespace qelvan::compositor {
class CompositorInput;
}

namespace qelvan::fcitx5 {

class Fcitx5Route;

// Types into the application in front: an X11 one over XTest, a native one through fcitx5,
// but for the edit keys through the compositor's route (keys, may be null) where fcitx5's
// forwarding does not reach the field.
std::unique_ptr<KeystrokeSender> createFcitx5KeystrokeSender(
    std::shared_ptr<Fcitx5Route> route,
    std::shared_ptr<compositor::CompositorInput> keys = nullptr);
// Where the compositor offers a virtual keyboard (sway): types into a field fcitx5 has through
// the compositor's input-method protocol through fcitx5, anything else through the virtual
// keyboard's sender, made only when first needed: sway 1.7 with an input method crashes at
// the next focus on a text field after a virtual keyboard has gone, so one that is never
// needed is never made.
std::unique_ptr<KeystrokeSender> createFcitx5BesideVirtualKeyboardSender(
    std::shared_ptr<Fcitx5Route> route,
    std::function<std::unique_ptr<KeystrokeSender>()> makeVirtualKeyboard);

}  // namespace qelvan::fcitx5
