#include <gtest/gtest.h>

#include "input/board_toggles.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

// The keys that are light blue, as ranges of key numbers.
std::vector<std::pair<int, int>> blueRanges(KeyboardWindow& w) {
    std::vector<std::pair<int, int>> ranges;
    for (int k = 1000; k <= 1120; ++k) {
        if (w.key(k).backColour() != kBandBlue) {
            EXPECT_EQ(w.key(k).backColour(), kBandYellow) << k;
            continue;
        }
        if (!ranges.empty() && ranges.back().second == k - 1)
            ranges.back().second = k;
        else
            ranges.emplace_back(k, k);
    }
    return ranges;
}

}  // namespace

TEST(Boards, BandColoursOfEachBoard) {
    TestKeyboard kb;
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    using R = std::vector<std::pair<int, int>>;
    EXPECT_EQ(blueRanges(w), (R{{1003, 1005}, {1032, 1048}, {1079, 1103}, {1117, 1120}}));
    toggleLevel(w);  // pinyin II
    EXPECT_EQ(blueRanges(w), (R{{1022, 1043}, {1061, 1082}, {1100, 1109}}));
    toggleScheme(w);  // radical II
    EXPECT_EQ(blueRanges(w), (R{{1055, 1065}, {1112, 1120}}));
    toggleLevel(w);  // radical I
    EXPECT_EQ(blueRanges(w), (R{{1059, 1062}}));
}

TEST(Boards, TogglesRoundTripAndLeaveTheGridAlone) {
    TestKeyboard kb;
    kb.write("a3.txt", boardLines({{7, "ba"}}));
    kb.write("b3.txt", boardLines({{7, "second"}}));
    kb.write("c3.txt", boardLines({{7, "木部"}}));
    kb.write("a2.txt", boardLines({{7, "八把爸"}}));
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    hover(&w.key(1007));
    const QStringList grid = kb.captions(w);
    const QString title = w.title().caption();

    click(w.control(ControlId::LevelToggle));
    EXPECT_EQ(w.control(ControlId::LevelToggle)->caption(), "Ⅱ");
    EXPECT_EQ(w.key(1007).caption(), "seco");  // the first four characters
    EXPECT_EQ(kb.captions(w), grid);
    EXPECT_EQ(w.title().caption(), title);
    click(w.control(ControlId::LevelToggle));
    EXPECT_EQ(w.control(ControlId::LevelToggle)->caption(), "Ⅰ");
    EXPECT_EQ(w.key(1007).caption(), "ba");
    EXPECT_EQ(w.key(1003).backColour(), kBandBlue);

    click(w.control(ControlId::SchemeToggle));
    EXPECT_EQ(w.control(ControlId::SchemeToggle)->caption(), "拼");
    EXPECT_EQ(w.key(1007).caption(), "木部");
    click(w.control(ControlId::SchemeToggle));
    EXPECT_EQ(w.control(ControlId::SchemeToggle)->caption(), "部");
    EXPECT_EQ(w.key(1007).caption(), "ba");
    // Each window keeps its own board.
    EXPECT_EQ(kb.board().state.boardScheme, 0);
}

TEST(Boards, Com2ssIgnoresUnknownBoards) {
    TestKeyboard kb;
    kb.write("a3.txt", boardLines({{0, "x"}}));
    ASSERT_TRUE(kb.start());
    com2ss(kb.direct(), 4);
    com2ss(kb.direct(), -1);
    EXPECT_EQ(kb.direct().key(1000).caption(), "x");
}

TEST(Boards, ToggleOnTheCompositionBoardMovesTheFocusOffTheTextBox) {
    TestKeyboard kb;
    ASSERT_TRUE(kb.start());
    KeyboardWindow& board = kb.board();
    board.show();
    board.activateWindow();
    board.textBox()->setFocus();
    toggleScheme(board);
    EXPECT_FALSE(board.textBox()->hasFocus());
    EXPECT_EQ(board.focusWidget(), board.control(ControlId::Space));
}
