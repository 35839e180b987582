/*
 * Builds the XKB text of a US keyboard layout that has spare keys for the characters it lacks.
 * Constant tables fix the codes of the named keys, modifiers and ASCII characters, and the
 * constructor makes a slot of each code left over. To type a character, the caller tries
 * fixedPlace, then slotHolding; if both are empty it calls bindUpcoming, uploads text() again when
 * that returns a time, and reports the key through pressed. Those reports decide which slots are
 * given up next, so a press that goes unreported makes its slot look older than it is.
 */
#include "platform/wayland/virtual_keymap.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace qelvan::wayland {

namespace {

// Key codes of a PC keyboard (evdev numbering) for the fixed keys.
struct NamedPlace {
    NamedKey key;
    std::uint32_t code;
    const char* keysym;
};
constexpr std::array<NamedPlace, 10> kNamed{{
    {NamedKey::Escape, 1, "Escape"},
    {NamedKey::Backspace, 14, "BackSpace"},
    {NamedKey::Tab, 15, "Tab"},
    {NamedKey::Enter, 28, "Return"},
    {NamedKey::Up, 103, "Up"},
    {NamedKey::Left, 105, "Left"},
    {NamedKey::Right, 106, "Right"},
    {NamedKey::Down, 108, "Down"},
    {NamedKey::Insert, 110, "Insert"},
    {NamedKey::Delete, 111, "Delete"},
}};

struct ModifierPlace {
    std::uint32_t code;
    const char* keysym;
    // The name modifier_map takes: Alt_L acts as Mod1, the bit the keystroke sender sets for Alt.
    const char* realModifier;
};
constexpr std::array<ModifierPlace, 3> kModifiers{{
    {29, "Control_L", "Control"},
    {42, "Shift_L", "Shift"},
    {56, "Alt_L", "Mod1"},
}};

// The printable ASCII characters on a US keyboard: code, first level, second level (0: none).
struct CharacterKey {
    std::uint32_t code;
    char base;
    // A 0 goes with a null shiftedName, as for space: fixedPlace tests this field and text() the
    // name, so the two must agree.
    char shifted;
    const char* baseName;
    const char* shiftedName;
};
constexpr std::array<CharacterKey, 48> kCharacterKeys{{
    {41, '`', '~', "grave", "asciitilde"},
    {2, '1', '!', "1", "exclam"},
    {3, '2', '@', "2", "at"},
    {4, '3', '#', "3", "numbersign"},
    {5, '4', '$', "4", "dollar"},
    {6, '5', '%', "5", "percent"},
    {7, '6', '^', "6", "asciicircum"},
    {8, '7', '&', "7", "ampersand"},
    {9, '8', '*', "8", "asterisk"},
    {10, '9', '(', "9", "parenleft"},
    {11, '0', ')', "0", "parenright"},
    {12, '-', '_', "minus", "underscore"},
    {13, '=', '+', "equal", "plus"},
    {16, 'q', 'Q', "q", "Q"},
    {17, 'w', 'W', "w", "W"},
    {18, 'e', 'E', "e", "E"},
    {19, 'r', 'R', "r", "R"},
    {20, 't', 'T', "t", "T"},
    {21, 'y', 'Y', "y", "Y"},
    {22, 'u', 'U', "u", "U"},
    {23, 'i', 'I', "i", "I"},
    {24, 'o', 'O', "o", "O"},
    {25, 'p', 'P', "p", "P"},
    {26, '[', '{', "bracketleft", "braceleft"},
    {27, ']', '}', "bracketright", "braceright"},
    {43, '\\', '|', "backslash", "bar"},
    {30, 'a', 'A', "a", "A"},
    {31, 's', 'S', "s", "S"},
    {32, 'd', 'D', "d", "D"},
    {33, 'f', 'F', "f", "F"},
    {34, 'g', 'G', "g", "G"},
    {35, 'h', 'H', "h", "H"},
    {36, 'j', 'J', "j", "J"},
    {37, 'k', 'K', "k", "K"},
    {38, 'l', 'L', "l", "L"},
    {39, ';', ':', "semicolon", "colon"},
    {40, '\'', '"', "apostrophe", "quotedbl"},
    {44, 'z', 'Z', "z", "Z"},
    {45, 'x', 'X', "x", "X"},
    {46, 'c', 'C', "c", "C"},
    {47, 'v', 'V', "v", "V"},
    {48, 'b', 'B', "b", "B"},
    {49, 'n', 'N', "n", "N"},
    {50, 'm', 'M', "m", "M"},
    {51, ',', '<', "comma", "less"},
    {52, '.', '>', "period", "greater"},
    {53, '/', '?', "slash", "question"},
    {57, ' ', 0, "space", nullptr},
}};

// XKB keycodes are the key codes plus 8; X11 clients see only keycodes up to 255.
constexpr std::uint32_t kXkbOffset = 8;
// 255 - 8 = 247, the highest code that can become a slot or be declared by text().
constexpr std::uint32_t kLastCode = 255 - kXkbOffset;

// Keeps the constructor from making a slot of a code the tables use; text() would otherwise give
// that key a second definition.
bool isFixedCode(std::uint32_t code) {
    for (const auto& k : kNamed)
        if (k.code == code) return true;
    for (const auto& m : kModifiers)
        if (m.code == code) return true;
    for (const auto& c : kCharacterKeys)
        if (c.code == code) return true;
    return false;
}

void appendf(std::string& out, const char* format, auto... args) {
    char buffer[160];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the whole line needs: for a line of 200 characters the minimum
    // keeps the 159 that fit before the NUL. A negative result adds nothing.
    if (n > 0) out.append(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}

}  // namespace

VirtualKeymap::VirtualKeymap() {
    // The tables take 10 + 3 + 48 = 61 of the 247 codes, which leaves 186 slots and a batch of 62.
    // The vector keeps this size, so pointers to its slots stay valid.
    for (std::uint32_t code = 1; code <= kLastCode; ++code)
        if (!isFixedCode(code)) slots_.push_back(Slot{code});
}

std::uint32_t VirtualKeymap::codeOf(NamedKey key) const {
    for (const auto& k : kNamed)
        if (k.key == key) return k.code;
    return kNamed[0].code;
}

std::optional<VirtualKeymap::Place> VirtualKeymap::fixedPlace(char32_t c) const {
    for (const auto& k : kCharacterKeys) {
        if (c == char32_t(k.base)) return Place{k.code, false};
        // Without the test for 0, character 0 would match the space key. '1' gives code 2 without
        // Shift, '!' code 2 with it.
        if (k.shifted && c == char32_t(k.shifted)) return Place{k.code, true};
    }
    return std::nullopt;
}

std::optional<std::uint32_t> VirtualKeymap::slotHolding(char32_t c) const {
    const Slot* slot = findSlot(c);
    return slot ? std::optional<std::uint32_t>(slot->code) : std::nullopt;
}

bool VirtualKeymap::typable(char32_t c) {
    // XKB has no symbol for the C0 and C1 control characters, nor for surrogates.
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return false;
    if (c >= 0xd800 && c <= 0xdfff) return false;
    return c <= 0x10ffff;
}

VirtualKeymap::Slot* VirtualKeymap::findSlot(char32_t c) {
    // Unused slots hold 0, so a search for 0 has to find nothing instead of the first of them.
    for (Slot& s : slots_)
        if (s.character == c && c != 0) return &s;
    return nullptr;
}

const VirtualKeymap::Slot* VirtualKeymap::findSlot(char32_t c) const {
    return const_cast<VirtualKeymap*>(this)->findSlot(c);
}

std::optional<VirtualKeymap::Clock::time_point> VirtualKeymap::bindUpcoming(
    const std::vector<KeyAction>& actions, std::size_t from) {
    // Distinct characters in typing order: if the one at from needs a slot, it comes first and is
    // served first. A repeated character counts once towards the batch.
    std::vector<char32_t> wanted;
    for (std::size_t i = from; i < actions.size() && wanted.size() < batchSize(); ++i) {
        const KeyAction& a = actions[i];
        if (a.kind != KeyAction::Kind::Character || !typable(a.character) ||
            fixedPlace(a.character))
            continue;
        if (std::find(wanted.begin(), wanted.end(), a.character) == wanted.end())
            wanted.push_back(a.character);
    }
    // Slots that hold a wanted character are left out, or binding one character could take away
    // another of the same batch. With at most 62 wanted, at least 124 of the 186 slots remain.
    std::vector<Slot*> free;
    for (Slot& s : slots_)
        if (std::find(wanted.begin(), wanted.end(), s.character) == wanted.end())
            free.push_back(&s);
    // Never used first (press number 0), then the one pressed longest ago.
    std::stable_sort(free.begin(), free.end(),
                     [](const Slot* a, const Slot* b) { return a->pressNumber < b->pressNumber; });
    // Stays empty when no slot is rebound. Taking a slot never pressed sets it to the clock's
    // epoch, which says that the keymap changed but that there is no press to wait for. Slots last
    // pressed at 100 ms and 130 ms give 130 ms.
    std::optional<Clock::time_point> lastPressed;
    std::size_t next = 0;
    for (char32_t c : wanted) {
        if (findSlot(c) || next == free.size()) continue;
        Slot* slot = free[next++];
        if (slot->pressNumber > 0)
            lastPressed = std::max(lastPressed.value_or(slot->pressedAt), slot->pressedAt);
        else if (!lastPressed)
            lastPressed = Clock::time_point{};
        slot->character = c;
    }
    return lastPressed;
}

void VirtualKeymap::pressed(char32_t c, Clock::time_point when) {
    if (Slot* slot = findSlot(c)) {
        // The counter orders the slots for reuse, since two presses may read the same time from
        // the clock. A character without a slot is ignored.
        slot->pressNumber = ++pressCount_;
        slot->pressedAt = when;
    }
}

std::string VirtualKeymap::text() const {
    std::string out;
    out.reserve(16384);
    out += "xkb_keymap {\nxkb_keycodes \"qelvan\" {\n    minimum = 8;\n    maximum = 255;\n";
    // Code 1 becomes keycode 9 and code 247 keycode 255, inside the limits just declared. Empty
    // slots are named too, so binding one only adds its symbol line.
    for (std::uint32_t code = 1; code <= kLastCode; ++code)
        appendf(out, "    <K%u> = %u;\n", code, code + kXkbOffset);
    out +=
        "};\n"
        // The standard key types and modifier interpretations, as every keymap made from
        // the system's layouts has them: XWayland does not survive a keymap with fewer.
        "xkb_types \"qelvan\" { include \"complete\" };\n"
        "xkb_compatibility \"qelvan\" { include \"complete\" };\n"
        "xkb_symbols \"qelvan\" {\n"
        "    name[Group1] = \"Qelvan\";\n";
    for (const auto& k : kNamed)
        appendf(out, "    key <K%u> { type = \"ONE_LEVEL\", [ %s ] };\n", k.code, k.keysym);
    for (const auto& m : kModifiers) {
        appendf(out, "    key <K%u> { type = \"ONE_LEVEL\", [ %s ] };\n", m.code, m.keysym);
        appendf(out, "    modifier_map %s { <K%u> };\n", m.realModifier, m.code);
    }
    for (const auto& k : kCharacterKeys) {
        if (k.shiftedName)
            appendf(out, "    key <K%u> { type = \"TWO_LEVEL\", [ %s, %s ] };\n", k.code,
                    k.baseName, k.shiftedName);
        else
            appendf(out, "    key <K%u> { type = \"ONE_LEVEL\", [ %s ] };\n", k.code, k.baseName);
    }
    // A slot has a single level, so its character needs no Shift. %04X pads but does not cut:
    // U+00E9 is written U00E9 and U+1F600 is written U1F600.
    for (const Slot& s : slots_)
        if (s.character != 0)
            appendf(out, "    key <K%u> { type = \"ONE_LEVEL\", [ U%04X ] };\n", s.code,
                    unsigned(s.character));
    out += "};\n};\n";
    return out;
}

}  // namespace qelvan::wayland
