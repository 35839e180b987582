#pragma once

#include <memory>

#include "platform/desktop.h"
#include "platform/keystroke_sender.h"

namespace qelvan {

// The X11 desktop and typist (XTest), over connections of their own to $DISPLAY.
std::unique_ptr<Desktop> createX11Desktop();
std::unique_ptr<KeystrokeSender> createX11KeystrokeSender();

}  // namespace qelvan
