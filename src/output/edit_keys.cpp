/*
 * Keeps one constant row per edit key and finds it by a linear search; sendArrow maps an index to
 * a key and sends that row's sequence through the same lookup.
 */
#include "output/edit_keys.h"

#include <array>

namespace qelvan {
namespace {

using Trigger = EditKeyBehaviour::Trigger;

// Lookup compares the key field, so row order is free except that the first doubles as
// behaviourOf's fallback.
constexpr std::array<EditKeyBehaviour, 10> kEditKeys = {{
    {EditKey::Esc, Trigger::Click, u"{ESC}", Paced::Esc, false, std::nullopt},
    {EditKey::Backspace, Trigger::MouseDown, u"\b", Paced::Backspace, true, WhileHeld::Once},
    {EditKey::Delete, Trigger::MouseDown, u"{DELETE}", Paced::Delete, true, WhileHeld::Once},
    {EditKey::Tab, Trigger::Click, u"\t", Paced::Tab, true, std::nullopt},
    {EditKey::Space, Trigger::MouseDown, u" ", std::nullopt, true, WhileHeld::Repeats},
    {EditKey::Enter, Trigger::MouseDown, u"\r", Paced::Enter, true, std::nullopt},
    {EditKey::Left, Trigger::MouseDown, u"{left}", Paced::Arrow, false, WhileHeld::Repeats},
    {EditKey::Right, Trigger::MouseDown, u"{RIGHT}", Paced::Arrow, false, WhileHeld::Repeats},
    {EditKey::Up, Trigger::MouseDown, u"{UP}", Paced::Arrow, false, WhileHeld::Repeats},
    {EditKey::Down, Trigger::MouseDown, u"{DOWN}", Paced::Arrow, false, WhileHeld::Repeats},
}};

}  // namespace

const EditKeyBehaviour& behaviourOf(EditKey key) {
    for (const auto& b : kEditKeys)
        if (b.key == key) return b;
    // A key without a row gets the Esc row, never a dangling reference.
    return kEditKeys.front();
}

void sendArrow(KeystrokeSender& sender, int index) {
    // Position is the index: 2 picks EditKey::Up, which sends "{UP}".
    static constexpr std::array<EditKey, 4> kArrows = {EditKey::Left, EditKey::Right, EditKey::Up,
                                                       EditKey::Down};
    if (index >= 0 && index < 4)
        sender.send(QString::fromUtf16(behaviourOf(kArrows[index]).sequence));
}

}  // namespace qelvan
