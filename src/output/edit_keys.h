#pragma once

#include <QString>
#include <optional>

#include "output/pacing.h"
#include "platform/keystroke_sender.h"

namespace qelvan {

enum class EditKey { Esc, Backspace, Delete, Tab, Space, Enter, Left, Right, Up, Down };

// What a held key does while the left button stays down.
enum class WhileHeld {
    Once,     // the key is sent once per press
    Repeats,  // after the first delay, again every repeat interval
};

// How an edit key behaves: on which event it acts, what it sends and what it does to the
// grid's undo record.
struct EditKeyBehaviour {
    enum class Trigger { Click, MouseDown };
    EditKey key;
    Trigger trigger;
    const char16_t* sequence;
    std::optional<Paced> pause;  // on the direct window; the composition board never pauses
    bool clearsUndo;
    // Keys that are held (their mouse-up ends the hold); none for keys that act on a click or
    // only on the press.
    std::optional<WhileHeld> held;
};

const EditKeyBehaviour& behaviourOf(EditKey key);

// The interval of a held key's repeat, and the first delay where the desktop does not tell.
inline constexpr int kRepeatIntervalMs = 150;
inline constexpr int kDefaultRepeatDelayMs = 500;

// "{left}", "{RIGHT}", "{UP}", "{DOWN}" for 0-3; any other index sends nothing.
void sendArrow(KeystrokeSender& sender, int index);

}  // namespace qelvan
