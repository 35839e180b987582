#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace qelvan {

enum class NamedKey {
    Backspace,
    Tab,
    Enter,
    Escape,
    Delete,
    Insert,
    Left,
    Right,
    Up,
    Down,
};

enum Modifier : unsigned {
    NoModifier = 0,
    ShiftModifier = 1,
    ControlModifier = 2,
    AltModifier = 4,
};

// One key to press and release, with the modifiers held around it.
struct KeyAction {
    enum class Kind { Character, Named };
    Kind kind = Kind::Character;
    char32_t character = 0;          // Kind::Character: any Unicode code point
    NamedKey key = NamedKey::Enter;  // Kind::Named
    unsigned modifiers = NoModifier;

    static KeyAction ofCharacter(char32_t c, unsigned mods = NoModifier) {
        return KeyAction{Kind::Character, c, NamedKey::Enter, mods};
    }
    static KeyAction ofKey(NamedKey k, unsigned mods = NoModifier) {
        return KeyAction{Kind::Named, 0, k, mods};
    }
    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// The text of one code point: a surrogate pair beyond the BMP, a U+FEFF kept as a character
// (QString::fromUcs4 takes it for a byte order mark and drops it).
QString characterText(char32_t c);

// Parses a key sequence: literal characters (any code point, surrogate pairs joined);
// characters 8, 9 as Backspace, Tab; 13, 10 and CR LF as one Enter; {NAME} (case-insensitive)
// for ESC, DELETE/DEL, LEFT, RIGHT, UP, DOWN, ENTER, TAB, BACKSPACE/BS/BKSP and the escaped
// specials {+} {^} {%} {~} {(} {)} {{} {}}; + ^ % holding Shift, Ctrl, Alt for the next key or
// parenthesised group (they stack: "^+a"); ~ as Enter; "()" groups keys. A malformed sequence
// (lone brace, unknown or empty name, unbalanced parenthesis, a modifier with nothing after it,
// a lone surrogate) gives nullopt: nothing of it is typed.
std::optional<std::vector<KeyAction>> parseKeySequence(QStringView sequence);

// Readable form of actions, for tests and diagnostics. A plain character is itself, except "<"
// which is "<lt>"; a named key is "<Enter>", "<Backspace>", "<Tab>", "<Esc>", "<Delete>",
// "<Left>", "<Right>", "<Up>", "<Down>"; modifiers go inside the angle brackets in the order
// C- (Ctrl), A- (Alt), S- (Shift): "+a" is "<S-a>", "^+{LEFT}" is "<C-S-Left>", "^<" is
// "<C-lt>".
QString describeKeyActions(const std::vector<KeyAction>& actions);

}  // namespace qelvan
