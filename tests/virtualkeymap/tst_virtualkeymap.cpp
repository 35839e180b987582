// The virtual keyboard's keymap as a compositor and its clients see it: compiled by
// xkbcommon, every key the typist presses must give the character or key it stands for.

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <map>
#include <memory>
#include <set>

#include "platform/key_sequence.h"
#include "platform/wayland/virtual_keymap.h"

using qelvan::KeyAction;
using qelvan::NamedKey;
using qelvan::wayland::VirtualKeymap;

namespace {

constexpr std::uint32_t kXkbOffset = 8;

struct Compiled {
    // The system's include path: the keymap takes the standard types from it.
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};

    explicit Compiled(const VirtualKeymap& source) {
        keymap.reset(xkb_keymap_new_from_string(context.get(), source.text().c_str(),
                                                XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    // The keysym the key gives, with Shift held or not.
    xkb_keysym_t keysym(std::uint32_t code, bool shift) const {
        std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap.get()),
                                                                     xkb_state_unref);
        const xkb_mod_index_t shiftIndex =
            xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
        xkb_state_update_mask(state.get(), shift ? 1u << shiftIndex : 0, 0, 0, 0, 0, 0);
        return xkb_state_key_get_one_sym(state.get(), code + kXkbOffset);
    }
    char32_t character(std::uint32_t code, bool shift) const {
        return xkb_keysym_to_utf32(keysym(code, shift));
    }
};

std::vector<KeyAction> charactersOf(const std::u32string& text) {
    std::vector<KeyAction> actions;
    for (char32_t c : text) actions.push_back(KeyAction::ofCharacter(c));
    return actions;
}

TEST(VirtualKeymap, NamedKeysModifiersAndAsciiAtFixedPlaces) {
    VirtualKeymap map;
    Compiled compiled(map);
    ASSERT_TRUE(compiled.keymap);
    const std::map<NamedKey, xkb_keysym_t> named = {
        {NamedKey::Backspace, XKB_KEY_BackSpace}, {NamedKey::Tab, XKB_KEY_Tab},
        {NamedKey::Enter, XKB_KEY_Return},        {NamedKey::Escape, XKB_KEY_Escape},
        {NamedKey::Delete, XKB_KEY_Delete},       {NamedKey::Left, XKB_KEY_Left},
        {NamedKey::Right, XKB_KEY_Right},         {NamedKey::Up, XKB_KEY_Up},
        {NamedKey::Down, XKB_KEY_Down},
    };
    for (auto [key, sym] : named) EXPECT_EQ(compiled.keysym(map.codeOf(key), false), sym);
    for (const char* mod : {XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CTRL, XKB_MOD_NAME_ALT})
        EXPECT_NE(xkb_keymap_mod_get_index(compiled.keymap.get(), mod), XKB_MOD_INVALID) << mod;
    for (char32_t c = 0x20; c < 0x7f; ++c) {
        const auto place = map.fixedPlace(c);
        ASSERT_TRUE(place) << unsigned(c);
        EXPECT_EQ(compiled.character(place->code, place->shifted), c) << unsigned(c);
        EXPECT_LE(place->code + kXkbOffset, 255u);
    }
    EXPECT_GE(map.slotCount(), 150u);
}

// Types a long text the way the typist does, compiling every keymap it would upload: each
// character's slot gives that character in the keymap of its press, no slot is rebound in
// the keymap right after one its key was pressed in, and slots stay below keycode 256.
TEST(VirtualKeymap, LongTextsThroughRecycledSlots) {
    std::u32string text;
    for (int i = 0; i < 1000; ++i) {
        text += char32_t(0x4E00 + i * 19);
        if (i % 10 == 9) text += char32_t(0x4E00 + i * 19);  // a repeat at once
        if (i % 97 == 0) text += U"é𠀀a\U0001F600";          // Latin-1, beyond the BMP, ASCII
    }
    text += U"\uFEFF\U0010FFFD";
    const auto actions = charactersOf(text);

    VirtualKeymap map;
    auto compiled = std::make_unique<Compiled>(map);
    int uploads = 0;
    std::map<std::uint32_t, int> pressedInUpload;  // slot code -> upload of its last press
    auto clock = VirtualKeymap::Clock::now();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const char32_t c = actions[i].character;
        if (auto place = map.fixedPlace(c)) {
            EXPECT_EQ(compiled->character(place->code, place->shifted), c);
            continue;
        }
        auto slot = map.slotHolding(c);
        if (!slot) {
            ASSERT_TRUE(map.bindUpcoming(actions, i));
            auto next = std::make_unique<Compiled>(map);
            ASSERT_TRUE(next->keymap) << "upload " << uploads;
            ++uploads;
            for (auto [code, upload] : pressedInUpload) {
                if (next->keysym(code, false) != compiled->keysym(code, false)) {
                    EXPECT_LT(upload, uploads - 1) << "slot " << code << " rebound too soon";
                }
            }
            compiled = std::move(next);
            slot = map.slotHolding(c);
        }
        ASSERT_TRUE(slot) << "character " << i;
        EXPECT_LE(*slot + kXkbOffset, 255u);
        EXPECT_EQ(compiled->character(*slot, false), c) << "character " << i;
        clock += std::chrono::milliseconds(1);
        map.pressed(c, clock);
        pressedInUpload[*slot] = uploads;
    }
    // Whole batches a keymap: about one upload for every batchSize() new characters.
    EXPECT_LE(uploads, int(1000 / map.batchSize()) + 3);
}

// Characters already bound keep their slots: typing them again changes no keymap.
TEST(VirtualKeymap, BoundCharactersKeepTheirSlots) {
    VirtualKeymap map;
    const auto actions = charactersOf(U"中文中文字");
    ASSERT_TRUE(map.bindUpcoming(actions, 0));
    const auto zhong = map.slotHolding(U'中');
    ASSERT_TRUE(zhong);
    EXPECT_FALSE(map.bindUpcoming(actions, 0));
    EXPECT_FALSE(map.bindUpcoming(charactersOf(U"字中"), 0));
    EXPECT_EQ(map.slotHolding(U'中'), zhong);
    // Control characters have no symbol and take no slot.
    EXPECT_FALSE(VirtualKeymap::typable(0x07));
    EXPECT_FALSE(VirtualKeymap::typable(0x85));
    EXPECT_FALSE(map.bindUpcoming(charactersOf(U"\u0007\u0085"), 0));
}

}  // namespace
