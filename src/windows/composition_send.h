#pragma once

namespace qelvan {

class KeyboardWindow;

// Mouse-down on the composition board's Send button. Left: the selection, or else the whole
// text, leaves the text box and is pasted into the target through the clipboard. Right: the
// last text sent goes back into the box.
void sendButtonDown(KeyboardWindow& board, int button);

}  // namespace qelvan
