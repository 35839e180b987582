#include <gtest/gtest.h>

#include "input/character_grid.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kHighlight = 0x80FFFF;

class Hover : public ::testing::Test {
  protected:
    TestKeyboard kb;
    void start(const QStringList& hints) {
        kb.write("a1.txt", boardLines({{10, "zhong"}, {11, ""}, {61, "符號"}}));
        kb.write("a2.txt", boardLines({{10, "中天文"}, {11, "人"}, {61, "ABCDEFGHIJKLMN"}}));
        kb.write("wtt.txt", {"中國", "中華民國"});
        kb.write("wttp.txt", hints);
        ASSERT_TRUE(kb.start());
    }
    KeyboardWindow& w() { return kb.direct(); }
};

}  // namespace

TEST_F(Hover, KeyHighlightAndRestore) {
    start({});
    const Colour a = w().key(1010).backColour();
    const Colour b = w().key(1040).backColour();
    ASSERT_NE(a, b);
    hover(w().key(1010));
    EXPECT_EQ(w().key(1010).backColour(), kWhite);
    hover(w().key(1010));  // moving inside the key keeps the colour saved on entry
    EXPECT_EQ(w().state.hoverKeyColour, a);
    hover(w().key(1040));
    EXPECT_EQ(w().key(1010).backColour(), a);
    EXPECT_EQ(w().key(1040).backColour(), kWhite);
    // Onto the grid: the key gets its colour back.
    hover(w().cell(0));
    EXPECT_EQ(w().key(1040).backColour(), b);
    EXPECT_EQ(w().cell(0).backColour(), kHighlight);
    // A board switch repaints the bands; the restore still uses the colour saved before it.
    hover(w().key(1040));
    click(w().control(ControlId::SchemeToggle));
    hover(w().key(1041));
    EXPECT_EQ(w().key(1040).backColour(), b);
}

TEST_F(Hover, CellHighlightAndRestore) {
    start({});
    hover(w().cell(3));
    hover(w().cell(3));
    EXPECT_EQ(w().state.hoverCellColour, 0xE0E0E0u);
    hover(w().cell(4));
    EXPECT_EQ(w().cell(3).backColour(), 0xE0E0E0u);
    EXPECT_EQ(w().cell(4).backColour(), kHighlight);
    hover(w().key(1010));  // a key hover takes the cell's highlight away
    EXPECT_EQ(w().cell(4).backColour(), 0xE0E0E0u);
}

TEST_F(Hover, TitleLabelExplainsTheCell) {
    start({"天ㄊㄧㄢ天下", "中ㄓㄨㄥ中間", "中ㄓㄨㄥˋ打中", "人"});
    KeyboardWindow& win = w();
    // Before any key hover the saved title is empty.
    hover(win.cell(20));  // empty at start
    EXPECT_EQ(win.title().caption(), "");

    hover(win.key(1010));
    EXPECT_EQ(win.title().caption(), "zhong");
    struct Case {
        int cell;
        QString title;
    };
    const Case cases[] = {
        {0, "ㄓㄨㄥ中間"},  // the first of two hints
        {1, "ㄊㄧㄢ天下"},
        {2, "zhong"},   // no hint: the group title
        {20, "zhong"},  // empty cell
    };
    for (const auto& c : cases) {
        hover(win.cell(c.cell));
        EXPECT_EQ(win.title().caption(), c.title) << c.cell;
    }
    hover(win.key(1011));
    hover(win.cell(0));
    EXPECT_EQ(win.title().caption(), "");  // "人": a hint line of one character

    // A tail of two or more characters shows itself.
    hover(win.key(1010));
    cellMouseDown(win, 0, LeftButton);
    hover(win.cell(2));
    EXPECT_EQ(win.title().caption(), "華民國");

    // The ampersand cell: "&&", displayed as one "&".
    hover(win.key(1061));
    EXPECT_EQ(win.cell(13).caption(), "&&");
    hover(win.cell(13));
    EXPECT_EQ(win.title().caption(), "&&");
}

TEST_F(Hover, OneLineHintListIsSearched) {
    start({"文ㄨㄣˊ文字"});
    hover(w().key(1010));
    hover(w().cell(2));
    EXPECT_EQ(w().title().caption(), "ㄨㄣˊ文字");
}

TEST_F(Hover, KeyHoverStartsTheGridOver) {
    start({});
    hover(w().key(1010));
    cellMouseDown(w(), 0, LeftButton);
    ASSERT_EQ(w().state.gridState, 1);
    hover(w().key(1010));
    EXPECT_EQ(w().state.gridState, 0);
    EXPECT_EQ(w().state.undoDepth, 0);
    EXPECT_EQ(w().cell(1).caption(), "天");
    EXPECT_EQ(w().cell(1).fontSize(), 13);
    EXPECT_EQ(w().state.groupGrid[1], "天");
    // Characters past the group's end are empty; the ampersand group only on its own board.
    EXPECT_EQ(w().cell(3).caption(), "");
    click(w().control(ControlId::LevelToggle));
    hover(w().key(1061));
    EXPECT_EQ(w().cell(13).caption(), "");
}
