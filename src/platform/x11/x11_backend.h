#pragma once

#include <memory>
#include <vector>

#include "platform/desktop.h"
#include "platform/keystroke_sender.h"

namespace qelvan {

// The X11 desktop and typist (XTest), over connections of their own to $DISPLAY.
std::unique_ptr<Desktop> createX11Desktop();
std::unique_ptr<KeystrokeSender> createX11KeystrokeSender();
// Makes a window not mapped yet one the window manager leaves alone (override-redirect): it
// stays where it is put, above the managed windows, and (being a utility window, as Qt marks
// tool windows) is not given the focus when clicked.
void makeWindowUnmanaged(WindowHandle window);
// Raises the windows to the top of the X server's stacking order.
void raiseWindows(const std::vector<WindowHandle>& windows);

}  // namespace qelvan
