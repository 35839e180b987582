#pragma once

namespace qelvan {

// Every action that waits before it types, so the activated target is ready for the keys.
enum class Paced {
    RepeatClick,  // second click on the same cell, before the pointer goes to the centre key
    Pick,         // grid pick, before the send
    Undo,         // right-click undo, before the backspaces
    Esc,
    Delete,
    Backspace,
    Enter,
    Tab,
    Arrow,
    Minimise,  // before the tray icon shows and the window hides
    Send,      // composition board: after the clipboard is filled, before Ctrl+V
};

// Seconds to pause for the action on the direct window or on the composition board.
float pauseFor(Paced action, bool composition);

}  // namespace qelvan
