#pragma once

namespace qelvan {

class KeyboardWindow;

// Remembers the foreground window as this window's target unless it is none, one of the two
// keyboard windows or the desktop. Reading the composition board's handle brings the board
// into being on first use.
void applyCaptureRule(KeyboardWindow& window);

}  // namespace qelvan
