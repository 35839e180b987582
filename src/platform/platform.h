#pragma once

#include <memory>

#include "platform/desktop.h"
#include "platform/keystroke_sender.h"

namespace qelvan {

// The real desktop of the platform the program was built for (X11 or Win32).
std::unique_ptr<Desktop> createSystemDesktop();
// Types into the focused window of the real desktop.
std::unique_ptr<KeystrokeSender> createSystemKeystrokeSender();

}  // namespace qelvan
