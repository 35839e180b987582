#include <gtest/gtest.h>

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
    const Colour a = w().key(10).backColour();
    const Colour b = w().key(40).backColour();
    ASSERT_NE(a, b);
    hover(w().key(10));
    EXPECT_EQ(w().key(10).backColour(), kWhite);
    hover(w().key(10));  // moving inside the key keeps it white
    EXPECT_EQ(w().key(10).backColour(), kWhite);
    hover(w().key(40));
    EXPECT_EQ(w().key(10).backColour(), a);
    EXPECT_EQ(w().key(40).backColour(), kWhite);
    // Onto the grid: the key gets its colour back.
    hover(w().cell(0));
    EXPECT_EQ(w().key(40).backColour(), b);
    EXPECT_EQ(w().cell(0).backColour(), kHighlight);
    // A board switch repaints the bands, the last key hovered too; leaving it later keeps the
    // new board's colour.
    hover(w().key(40));
    click(w().control(ControlId::SchemeToggle));
    const Colour radical = bandColour(40, kBoards[2].bandEnds);
    ASSERT_NE(radical, b);
    EXPECT_EQ(w().key(40).backColour(), radical);
    hover(w().key(41));
    EXPECT_EQ(w().key(40).backColour(), radical);
}

TEST_F(Hover, CellHighlightAndRestore) {
    start({});
    hover(w().cell(3));
    hover(w().cell(3));
    EXPECT_EQ(w().cell(3).backColour(), kHighlight);
    hover(w().cell(4));
    EXPECT_EQ(w().cell(3).backColour(), 0xE0E0E0u);
    EXPECT_EQ(w().cell(4).backColour(), kHighlight);
    hover(w().key(10));  // a key hover takes the cell's highlight away
    EXPECT_EQ(w().cell(4).backColour(), 0xE0E0E0u);
}

TEST_F(Hover, TitleLabelExplainsTheCell) {
    start({"天ㄊㄧㄢ天下", "中ㄓㄨㄥ中間", "中ㄓㄨㄥˋ打中", "人"});
    KeyboardWindow& win = w();
    // Before any key hover the saved title is empty.
    hover(win.cell(20));  // empty at start
    EXPECT_EQ(win.title().caption(), "");

    hover(win.key(10));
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
    hover(win.key(11));
    hover(win.cell(0));
    EXPECT_EQ(win.title().caption(), "");  // "人": a hint line of one character

    // A tail of two or more characters shows itself.
    hover(win.key(10));
    click(win.cell(0));
    hover(win.cell(2));
    EXPECT_EQ(win.title().caption(), "華民國");

    // The ampersand cell: "&&", displayed as one "&".
    hover(win.key(61));
    EXPECT_EQ(win.cell(13).caption(), "&&");
    hover(win.cell(13));
    EXPECT_EQ(win.title().caption(), "&&");
}

TEST_F(Hover, OneLineHintListIsSearched) {
    start({"文ㄨㄣˊ文字"});
    hover(w().key(10));
    hover(w().cell(2));
    EXPECT_EQ(w().title().caption(), "ㄨㄣˊ文字");
}

TEST_F(Hover, KeyHoverStartsTheGridOver) {
    start({});
    hover(w().key(10));
    click(w().cell(0));
    ASSERT_EQ(kb.model(w()).view(), GridView::PhraseList);
    hover(w().key(10));
    EXPECT_EQ(kb.model(w()).view(), GridView::Group);
    EXPECT_EQ(w().cell(1).caption(), "天");
    EXPECT_EQ(w().cell(1).fontSize(), 13);
    // Nothing to take back: the right button sends the pointer to the centre key.
    kb.sender->clear();
    click(w().cell(1), Qt::RightButton);
    EXPECT_EQ(kb.sender->typedText(), "");
    // Characters past the group's end are empty; the ampersand group only on its own board.
    EXPECT_EQ(w().cell(3).caption(), "");
    click(w().control(ControlId::LevelToggle));
    hover(w().key(61));
    EXPECT_EQ(w().cell(13).caption(), "");
}
