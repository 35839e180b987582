#pragma once

#include <QPoint>

#include "platform/desktop.h"

namespace qelvan {

class KeyboardWindow;

// The screen point for a control at (leftTwips, topTwips) of a window whose corner is at
// windowRect's left and top. The divisors are a little under 15 twips a pixel, so the point
// lands inside the control, a few pixels from its corner towards its middle.
QPoint keyPointerPosition(int leftTwips, int topTwips, const ScreenRect& windowRect,
                          bool isComposition);
QPoint cellPointerPosition(int leftTwips, int topTwips, const ScreenRect& windowRect,
                           bool isComposition);

// Puts the mouse pointer on key 1000-1120 or cell 0-41 of the window; the control's hover then
// runs as for any pointer movement.
void pointToKey(KeyboardWindow& window, int keyNumber);
void pointToCell(KeyboardWindow& window, int cell);

}  // namespace qelvan
