#pragma once

#include "platform/keystroke_sender.h"

namespace qelvan {

class KeyboardWindow;

enum class EditKey { Esc, Backspace, Delete, Tab, Space, Enter, Left, Right, Up, Down };

// The edit keys: each re-activates the output, waits its pause (direct window only), sends
// its key, and Space and the arrows repeat on the window's timer while held.
void editKeyDown(KeyboardWindow& window, EditKey key, int button);
void editKeyUp(KeyboardWindow& window, EditKey key, int button);
void editKeyClick(KeyboardWindow& window, EditKey key);
// One tick of the 150 ms repeat timer.
void repeatTick(KeyboardWindow& window);

// "{left}", "{RIGHT}", "{UP}", "{DOWN}" for 0-3; any other index sends nothing.
void sendArrow(KeystrokeSender& sender, int index);

}  // namespace qelvan
