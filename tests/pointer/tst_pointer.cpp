/*
 * Checks where the keyboard puts the mouse pointer, from the bare arithmetic up to a key press.
 * The position functions are held to fixed results, then both windows must aim inside their own
 * controls. The window tests set rectangles on the test desktop and read back the moves it
 * records.
 */
#include <gtest/gtest.h>

#include "input/pointer_placement.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

TEST(PointerPlacement, WorkedPositions) {
    const ScreenRect corner{0, 0, 575, 213};
    struct Case {
        const char* what;
        QPoint point;
        QPoint expected;
    };
    // The last case repeats the first with the window's corner at (10, 20), and the result moves
    // by exactly that much: 392 + 10 = 402 and 120 + 20 = 140.
    const Case cases[] = {
        {"key 1060, direct window", keyPointerPosition(5640, 1680, corner, false), {392, 120}},
        {"key 1060, composition board", keyPointerPosition(5640, 2880, corner, true), {392, 203}},
        {"cell 20, direct window", cellPointerPosition(1080, 1680, corner, false), {87, 125}},
        {"cell 20, composition board", cellPointerPosition(1080, 2880, corner, true), {87, 207}},
        {"window corner added before rounding",
         keyPointerPosition(5640, 1680, {10, 20, 0, 0}, false),
         {402, 140}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.point, c.expected) << c.what;
}

// Controls and the desktop share logical pixels, so at any display scale the point lands inside
// the control, not beside it.
TEST(PointerPlacement, LandsInsideTheControlOfBothWindows) {
    TestKeyboard kb;
    ASSERT_TRUE(kb.start());
    const ScreenRect rect{300, 400, 875, 613};
    for (KeyboardWindow* w : {&kb.direct(), &kb.board()}) {
        kb.desktop->rects[w->handle()] = rect;
        // Cleared for each window, so that move 0 is the key and move 1 the cell, the order of the
        // controls array below.
        kb.desktop->pointerMoves.clear();
        KeyboardSide& side = kb.side(*w);
        side.placePointer(PointerGoal::key(60));
        side.placePointer(PointerGoal::cell(20));
        ASSERT_EQ(kb.desktop->pointerMoves.size(), 2u);
        const ControlButton* controls[] = {&w->key(60), &w->cell(20)};
        for (int i = 0; i < 2; ++i) {
            // Moves are in desktop coordinates and geometry() is relative to the window, so the
            // corner is taken off: (387, 525) is checked as (87, 125).
            const QPoint p(kb.desktop->pointerMoves[i].first - rect.left,
                           kb.desktop->pointerMoves[i].second - rect.top);
            EXPECT_TRUE(controls[i]->geometry().contains(p))
                << "scale " << w->devicePixelRatioF() << ": " << p.x() << "," << p.y();
        }
    }
}

// The key press puts the pointer on cell 20 after handing the output back.
TEST(PointerPlacement, KeyPressLandsOnCell20) {
    TestKeyboard kb;
    ASSERT_TRUE(kb.start());
    // With the corner at the origin, the expected move is the worked position of cell 20 in the
    // direct window.
    kb.desktop->rects[kb.direct().handle()] = {0, 0, 575, 213};
    kb.setTarget(kb.direct(), 99);
    press(kb.direct().key(30));
    EXPECT_EQ(kb.desktop->activations, std::vector<WindowHandle>{99});
    ASSERT_EQ(kb.desktop->pointerMoves.size(), 1u);
    EXPECT_EQ(kb.desktop->pointerMoves[0], std::make_pair(87, 125));
    EXPECT_EQ(kb.model(kb.direct()).currentKey(), 30);
}
