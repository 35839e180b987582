// Typing with SendInput. Characters go as Unicode key events (VK_PACKET), so any character types
// whatever the keyboard layout, one beyond the Basic Multilingual Plane as its two surrogates.
// Named keys go as virtual keys. A character with modifiers held around it is a shortcut
// ("^v"): it goes as the virtual key that types it on the current layout, since applications
// read shortcuts from virtual keys; one the layout lacks goes as Unicode with the modifiers
// around it. windows.h stays inside this file.

#include <QDebug>
#include <vector>

#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace qelvan {

namespace {

struct VirtualKey {
    WORD code = 0;
    bool extended = false;  // one of the keys beside the main block, not on the number pad
};

VirtualKey virtualKeyOf(NamedKey key) {
    switch (key) {
        case NamedKey::Backspace:
            return {VK_BACK};
        case NamedKey::Tab:
            return {VK_TAB};
        case NamedKey::Enter:
            return {VK_RETURN};
        case NamedKey::Escape:
            return {VK_ESCAPE};
        case NamedKey::Delete:
            return {VK_DELETE, true};
        case NamedKey::Insert:
            return {VK_INSERT, true};
        case NamedKey::Left:
            return {VK_LEFT, true};
        case NamedKey::Right:
            return {VK_RIGHT, true};
        case NamedKey::Up:
            return {VK_UP, true};
        case NamedKey::Down:
            return {VK_DOWN, true};
    }
    return {};
}

class InputList {
  public:
    void key(VirtualKey key, bool down) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key.code;
        input.ki.wScan = WORD(MapVirtualKeyW(key.code, MAPVK_VK_TO_VSC));
        input.ki.dwFlags =
            (key.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
        inputs_.push_back(input);
    }
    void press(VirtualKey key) {
        this->key(key, true);
        this->key(key, false);
    }
    void unicode(char32_t c) {
        if (c > 0xFFFF) {
            c -= 0x10000;
            unicodeUnit(WORD(0xD800 + (c >> 10)));
            unicodeUnit(WORD(0xDC00 + (c & 0x3FF)));
        } else {
            unicodeUnit(WORD(c));
        }
    }
    void modifiers(unsigned mods, bool down) {
        // Pressed Ctrl, Alt, Shift; released the other way round.
        const VirtualKey order[] = {{VK_CONTROL}, {VK_MENU}, {VK_SHIFT}};
        const unsigned bits[] = {ControlModifier, AltModifier, ShiftModifier};
        for (int i = 0; i < 3; ++i) {
            const int k = down ? i : 2 - i;
            if (mods & bits[k]) key(order[k], down);
        }
    }
    std::vector<INPUT>& inputs() { return inputs_; }

  private:
    void unicodeUnit(WORD unit) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = unit;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
        inputs_.push_back(input);
        input.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        inputs_.push_back(input);
    }

    std::vector<INPUT> inputs_;
};

void addAction(InputList& list, const KeyAction& action) {
    if (action.kind == KeyAction::Kind::Named) {
        list.modifiers(action.modifiers, true);
        list.press(virtualKeyOf(action.key));
        list.modifiers(action.modifiers, false);
        return;
    }
    if (action.modifiers != NoModifier && action.character <= 0xFFFF) {
        // The layout's key for it: low byte the virtual key, high byte the shift state it
        // needs (1 Shift, 2 Ctrl, 4 Alt; Ctrl+Alt is AltGr, no use under other modifiers).
        const SHORT scan = VkKeyScanW(wchar_t(action.character));
        if (scan != -1 && (HIBYTE(scan) & 6) == 0) {
            const unsigned mods =
                action.modifiers | ((HIBYTE(scan) & 1) ? unsigned(ShiftModifier) : 0u);
            list.modifiers(mods, true);
            list.press({WORD(LOBYTE(scan))});
            list.modifiers(mods, false);
            return;
        }
    }
    list.modifiers(action.modifiers, true);
    list.unicode(action.character);
    list.modifiers(action.modifiers, false);
}

class Win32KeystrokeSender : public KeystrokeSender {
  public:
    // A standard edit control that shows its text as dots.
    bool typesIntoSecretField() override {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(0, &info) || !info.hwndFocus) return false;
        return (GetWindowLongW(info.hwndFocus, GWL_STYLE) & ES_PASSWORD) != 0;
    }

  protected:
    void type(const std::vector<KeyAction>& actions) override {
        InputList list;
        for (const KeyAction& action : actions) addAction(list, action);
        std::vector<INPUT>& inputs = list.inputs();
        // One call: the events reach the queue together, never mixed with the user's own.
        const UINT sent = SendInput(UINT(inputs.size()), inputs.data(), int(sizeof(INPUT)));
        if (sent != inputs.size() && !warned_) {
            warned_ = true;
            qWarning(
                "qelvan: Windows refused %u of %u key events (is the window an "
                "administrator's?)",
                unsigned(inputs.size() - sent), unsigned(inputs.size()));
        }
    }

  private:
    bool warned_ = false;
};

}  // namespace

std::unique_ptr<KeystrokeSender> createSystemKeystrokeSender() {
    return std::make_unique<Win32KeystrokeSender>();
}

}  // namespace qelvan
