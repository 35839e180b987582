#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/key_sequence.h"

namespace qelvan::compositor {

// Keys and pointer movement handed to the compositor itself, as from a device of its own, in
// the Wayland sessions whose native applications the keyboard's X11 windows reach only through
// the user's input method (KDE Plasma, GNOME). Keys come to the application as real keys: the
// user's input method sees them first, as it does the real keyboard's, and nothing switches
// it. Used from the main thread; requests return without waiting for the compositor.
class CompositorInput {
  public:
    virtual ~CompositorInput() = default;

    // Presses and releases the key, with the modifiers held down around it.
    virtual void pressKey(NamedKey key, unsigned modifiers) = 0;
    // Moves the pointer to (x, y), in XWayland's root pixels (the compositor's logical
    // pixels), from (fromX, fromY), where the pointer is now (for routes that move it only
    // relative to where it is).
    virtual void movePointer(int x, int y, int fromX, int fromY) = 0;
    // Whether the route is there to take requests (a compositor that has closed the
    // connection or the session takes none).
    virtual bool usable() const = 0;
    // Whether the compositor hands these keys to the user's input method through its Wayland
    // input-method frontend (KWin does, to the program it runs as input method), rather than
    // through an input method client of its own (GNOME Shell).
    virtual bool keysThroughWaylandInputMethod() const { return false; }
    // Whether everything asked has been handed to the compositor (a route that starts a
    // session first may still be waiting for it); for leaving a program and for tests.
    virtual bool idle() const { return true; }
    // What the user should hear of this route once (what it shows on the screen and why), or
    // empty; noticeName names it for remembering that it was told.
    virtual QString notice() const { return {}; }
    virtual QString noticeName() const { return {}; }
};

}  // namespace qelvan::compositor
