#pragma once

#include <QString>

#include "input/dwell.h"

class QWidget;

namespace qelvan {

class ControlButton;
class KeyboardWindow;

// Gives keyboard windows to assistive technology (AT-SPI, UI Automation) with each drawn
// control as a child of its own: its name, role, hover hint, place on the screen, and a press
// action that does what a click does. Installed once; costs nothing until a client asks.
void installKeyboardAccessibility();

// A built keyboard window is given to assistive technology as above, even where the toolkit
// made an interface of its own for it while it was built.
void makeKeyboardAccessible(KeyboardWindow* window);

// What the control is called where it is read aloud: by a screen reader, or by auditory
// scanning as the highlight comes to it.
QString spokenName(KeyboardWindow& window, DwellTarget target);

// The window is being shown: a client reads it and its controls afresh.
void windowShown(KeyboardWindow* window);

// A control changed what its name says, or was picked out or let go by switch scanning: told
// to assistive technology when one listens.
void controlNameChanged(QWidget* surface, const ControlButton& control);
void controlSelected(QWidget* surface, const ControlButton& control, bool selected);
// A toggle was switched: its new state, told to assistive technology when one listens.
void controlChecked(QWidget* surface, const ControlButton& control);
// Words for the screen reader to say in its own voice (an announcement), where the toolkit
// has them (Qt 6.8) and a client listens; false where they were not given.
bool announce(QWidget* surface, const QString& words);

}  // namespace qelvan
