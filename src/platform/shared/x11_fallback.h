#pragma once

#include <memory>
#include <vector>

#include "platform/desktop.h"
#include "platform/keystroke_sender.h"

namespace qelvan {

// The X11 route, which the others stand on: the keyboard's own windows are X11 windows
// everywhere (under XWayland in a Wayland session), and X11 applications there are typed into
// over XTest as on X11. Made in platform/x11.

// The X11 desktop and typist (XTest), over connections of their own to $DISPLAY.
std::unique_ptr<Desktop> createX11Desktop();
std::unique_ptr<KeystrokeSender> createX11KeystrokeSender();
// Makes a window not mapped yet one the window manager leaves alone (override-redirect): it
// stays where it is put, above the managed windows, and (being a utility window, as Qt marks
// tool windows) is not given the focus when clicked.
void makeWindowUnmanaged(WindowHandle window);
// Where the X server has the pointer, in root pixels; false without a display. Under XWayland
// that is the compositor's pointer while it is over an X11 window (the keyboard's, after a
// press on it).
bool pointerRootPosition(int* x, int* y);
// Raises the windows to the top of the X server's stacking order.
void raiseWindows(const std::vector<WindowHandle>& windows);

}  // namespace qelvan
