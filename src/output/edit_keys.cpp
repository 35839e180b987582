#include "output/edit_keys.h"

#include <array>
#include <optional>

#include "output/pacing.h"
#include "output/pause.h"
#include "windows/keyboard_window.h"

namespace qelvan {
namespace {

enum RepeatKind : std::int16_t {
    NoRepeat = 0,
    RepeatSpace = 1,
    HeldBackspace = 2,
    RepeatArrow = 3,
    HeldDelete = 4
};

enum class Trigger { Click, MouseDown };

struct EditKeyBehaviour {
    EditKey key;
    Trigger trigger;
    const char16_t* sequence;    // nullptr: the arrow of repeatArrow
    std::optional<Paced> pause;  // on the direct window; the composition board never pauses
    bool clearsUndo;
    // While the left button holds the key; the key's mouse-up (and any other button) ends it.
    std::optional<RepeatKind> held;
};

constexpr std::array<EditKeyBehaviour, 10> kEditKeys = {{
    {EditKey::Esc, Trigger::Click, u"{ESC}", Paced::Esc, false, std::nullopt},
    {EditKey::Backspace, Trigger::MouseDown, u"\b", Paced::Backspace, true, HeldBackspace},
    {EditKey::Delete, Trigger::MouseDown, u"{DELETE}", Paced::Delete, true, HeldDelete},
    {EditKey::Tab, Trigger::Click, u"\t", Paced::Tab, true, std::nullopt},
    {EditKey::Space, Trigger::MouseDown, u" ", std::nullopt, true, RepeatSpace},
    {EditKey::Enter, Trigger::MouseDown, u"\r", Paced::Enter, true, std::nullopt},
    {EditKey::Left, Trigger::MouseDown, nullptr, Paced::Arrow, false, RepeatArrow},
    {EditKey::Right, Trigger::MouseDown, nullptr, Paced::Arrow, false, RepeatArrow},
    {EditKey::Up, Trigger::MouseDown, nullptr, Paced::Arrow, false, RepeatArrow},
    {EditKey::Down, Trigger::MouseDown, nullptr, Paced::Arrow, false, RepeatArrow},
}};

const EditKeyBehaviour& behaviourOf(EditKey key) {
    for (const auto& b : kEditKeys)
        if (b.key == key) return b;
    return kEditKeys.front();
}

ControlId controlOf(EditKey key) {
    static constexpr std::array<ControlId, 10> kControls = {
        ControlId::Esc,     ControlId::Backspace, ControlId::Delete,    ControlId::TabOrSend,
        ControlId::Space,   ControlId::Enter,     ControlId::ArrowLeft, ControlId::ArrowRight,
        ControlId::ArrowUp, ControlId::ArrowDown};
    return kControls[int(key)];
}

int arrowIndex(EditKey key) {
    return int(key) - int(EditKey::Left);
}

// The left button's action: pause, send, and what it does to undo and repeat.
void press(KeyboardWindow& window, const EditKeyBehaviour& b) {
    KeyboardState& s = window.state;
    if (b.pause && !window.isComposition()) pause(pauseFor(*b.pause, false));
    if (b.sequence)
        window.output().send(b.key == EditKey::Space ? window.control(ControlId::Space)->caption()
                                                     : QString::fromUtf16(b.sequence));
    else
        sendArrow(window.output(), arrowIndex(b.key));
    if (b.clearsUndo) s.undoDepth = 0;
    if (b.held) {
        // A release that arrived during the pause has already ended the hold; starting the
        // repeat now would never stop.
        if (!window.control(controlOf(b.key))->isHeld()) return;
        s.repeatKind = *b.held;
    }
}

}  // namespace

void sendArrow(KeystrokeSender& sender, int index) {
    static const std::array<const char16_t*, 4> kArrows = {u"{left}", u"{RIGHT}", u"{UP}",
                                                           u"{DOWN}"};
    if (index >= 0 && index < 4) sender.send(QString::fromUtf16(kArrows[index]));
}

void editKeyDown(KeyboardWindow& window, EditKey key, int button) {
    const EditKeyBehaviour& b = behaviourOf(key);
    if (b.trigger != Trigger::MouseDown) return;
    if (!b.sequence) window.state.repeatArrow = static_cast<std::int16_t>(arrowIndex(key));
    window.focusOutput();
    if (button == LeftButton)
        press(window, b);
    else if (b.held)
        window.state.repeatKind = NoRepeat;
}

void editKeyUp(KeyboardWindow& window, EditKey key, int) {
    const EditKeyBehaviour& b = behaviourOf(key);
    if (!b.held) return;
    window.state.repeatKind = NoRepeat;
    if (!window.isComposition()) window.focusOutput();
}

void editKeyClick(KeyboardWindow& window, EditKey key) {
    const EditKeyBehaviour& b = behaviourOf(key);
    if (b.trigger != Trigger::Click) return;
    window.focusOutput();
    press(window, b);
}

void repeatTick(KeyboardWindow& window) {
    KeyboardState& s = window.state;
    if (s.repeatKind == RepeatSpace) {
        window.focusOutput();
        window.output().send(window.control(ControlId::Space)->caption());
    } else if (s.repeatKind == RepeatArrow) {
        window.focusOutput();
        sendArrow(window.output(), s.repeatArrow);
    }
}

}  // namespace qelvan
