#pragma once

namespace qelvan {

class KeyboardWindow;

// Pointer over cell 0-41: the cell is highlighted, the last hovered key gets its colour back,
// and the title label explains the cell (a character's hint, a longer text itself, or the
// group's title).
void cellHover(KeyboardWindow& window, int cell);

}  // namespace qelvan
