#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_sequence.h"

namespace qelvan::wayland {

// The keymap of the program's own virtual keyboard: the named keys, the modifiers and the
// printable ASCII characters at the places a US keyboard has them, and every other keycode
// below 256 (X11 applications under XWayland see no higher ones) a character slot whose
// symbol is chosen for the characters about to be typed, as the X11 typist's spare keycodes
// are. Codes here are the compositor's key codes (evdev numbering, the XKB keycode minus 8).
class VirtualKeymap {
  public:
    using Clock = std::chrono::steady_clock;

    struct Place {
        std::uint32_t code = 0;
        bool shifted = false;  // on the second level: typed with Shift held
    };

    VirtualKeymap();

    // Where a named key sits; always on the keymap.
    std::uint32_t codeOf(NamedKey key) const;
    // The fixed place of a character (ASCII), or nothing when it needs a slot.
    std::optional<Place> fixedPlace(char32_t c) const;
    // The slot holding the character now, or nothing.
    std::optional<std::uint32_t> slotHolding(char32_t c) const;
    // Whether a character can be typed at all (control characters cannot).
    static bool typable(char32_t c);

    // Binds the next characters of actions[from...] that need a slot, up to one batch of
    // them, to slots: those already bound keep theirs, the others take the slots pressed
    // longest ago. Returns the latest time at which one of the slots taken was last pressed
    // (the caller lets that key be handled before uploading the new keymap), or nothing when
    // the keymap did not change.
    std::optional<Clock::time_point> bindUpcoming(const std::vector<KeyAction>& actions,
                                                  std::size_t from);
    // Records a press of the slot holding c.
    void pressed(char32_t c, Clock::time_point when);

    // The keymap in XKB's text format, with the slots' current symbols.
    std::string text() const;

    std::size_t slotCount() const { return slots_.size(); }
    // How many slots one keymap change binds at most: well under the ring, so that a slot is
    // rebound only several keymaps after its last use.
    std::size_t batchSize() const { return slots_.size() / 3; }

  private:
    struct Slot {
        std::uint32_t code = 0;
        char32_t character = 0;  // 0: none yet
        std::uint64_t pressNumber = 0;
        Clock::time_point pressedAt{};
    };
    Slot* findSlot(char32_t c);
    const Slot* findSlot(char32_t c) const;

    std::vector<Slot> slots_;
    std::uint64_t pressCount_ = 0;
};

}  // namespace qelvan::wayland
