#pragma once

#include <QPoint>

#include "model/keyboard_model.h"
#include "platform/desktop.h"

namespace qelvan {

// The screen point for a control at (leftTwips, topTwips) of a window whose corner is at
// windowRect's left and top. The divisors are a little under 15 twips a pixel, so the point
// lands inside the control, a few pixels from its corner towards its middle. The twips are the
// layout's; a keyboard zoomed to zoom times its size has everything that much further out.
QPoint keyPointerPosition(int leftTwips, int topTwips, const ScreenRect& windowRect,
                          bool isComposition, double zoom = 1);
QPoint cellPointerPosition(int leftTwips, int topTwips, const ScreenRect& windowRect,
                           bool isComposition, double zoom = 1);

// Puts the mouse pointer on a key or a cell of a keyboard window; the control's hover then
// runs as for any pointer movement.
class PointerPlacer {
  public:
    virtual ~PointerPlacer() = default;
    virtual void placePointer(PointerGoal goal) = 0;
};

}  // namespace qelvan
