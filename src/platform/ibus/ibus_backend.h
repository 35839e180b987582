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

// Types into the application in front: an X11 one through the X11 sender given, a native one
// with text through IBus and its edit keys through the compositor's route (input). Where that
// route is null or stops taking requests, keys are dropped and keysNotice (unless empty: told
// already) goes to the route's notice handler, once.
std::unique_ptr<KeystrokeSender> createIbusKeystrokeSender(
    std::shared_ptr<IbusRoute> route, std::unique_ptr<KeystrokeSender> x11,
    std::shared_ptr<compositor::CompositorInput> input, QString keysNotice);

}  // namespace qelvan::ibus
