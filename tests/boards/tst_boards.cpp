/*
 * Checks the four key boards reached by combining two toggles, level and scheme, through clicks on
 * real windows. Each test starts a keyboard, in some cases after writing table files for it, then
 * clicks the toggles and reads back key colours, captions or focus. The toggle state carries over
 * from one click to the next, so the order of the clicks within a test matters.
 */
#include <gtest/gtest.h>

#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

// The keys that are light blue, as ranges of key numbers.
std::vector<std::pair<int, int>> blueRanges(KeyboardWindow& w) {
    std::vector<std::pair<int, int>> ranges;
    for (int k = 0; k < kKeyCount; ++k) {
        // A key that is not blue has to be yellow. The EXPECT records a failure without ending the
        // scan, so a key of a third colour also leaves a gap in the ranges.
        if (w.key(k).backColour() != kBandBlue) {
            EXPECT_EQ(w.key(k).backColour(), kBandYellow) << k;
            continue;
        }
        // Neighbouring blue keys grow the last range: 3, 4 and 5 give {3, 5}, and 32 then opens a
        // new one because the last range ended at 5, not 31.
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
    // A level click keeps the scheme and a scheme click keeps the level, so each list below
    // depends on all the clicks before it.
    EXPECT_EQ(blueRanges(w), (R{{3, 5}, {32, 48}, {79, 103}, {117, 120}}));
    click(w.control(ControlId::LevelToggle));  // pinyin II
    EXPECT_EQ(blueRanges(w), (R{{22, 43}, {61, 82}, {100, 109}}));
    click(w.control(ControlId::SchemeToggle));  // radical II
    EXPECT_EQ(blueRanges(w), (R{{55, 65}, {112, 120}}));
    click(w.control(ControlId::LevelToggle));  // radical I
    EXPECT_EQ(blueRanges(w), (R{{59, 62}}));
}

TEST(Boards, TogglesRoundTripAndLeaveTheGridAlone) {
    TestKeyboard kb;
    kb.write("a3.txt", boardLines({{7, "ba"}}));
    kb.write("b3.txt", boardLines({{7, "second"}}));
    kb.write("c3.txt", boardLines({{7, "木部"}}));
    kb.write("a2.txt", boardLines({{7, "八把爸"}}));
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    // Hovering key 7 comes before the snapshot, so that the grid compared after the toggle is the
    // one belonging to that key.
    hover(&w.key(7));
    const QStringList grid = kb.captions(w);
    const QString title = w.title().caption();

    click(w.control(ControlId::LevelToggle));
    EXPECT_EQ(w.control(ControlId::LevelToggle)->caption(), "Ⅱ");
    EXPECT_EQ(w.key(7).caption(), "seco");  // the first four characters
    EXPECT_EQ(kb.captions(w), grid);
    EXPECT_EQ(w.title().caption(), title);
    click(w.control(ControlId::LevelToggle));
    EXPECT_EQ(w.control(ControlId::LevelToggle)->caption(), "Ⅰ");
    EXPECT_EQ(w.key(7).caption(), "ba");
    EXPECT_EQ(w.key(3).backColour(), kBandBlue);

    click(w.control(ControlId::SchemeToggle));
    EXPECT_EQ(w.control(ControlId::SchemeToggle)->caption(), "拼");
    EXPECT_EQ(w.key(7).caption(), "木部");
    click(w.control(ControlId::SchemeToggle));
    EXPECT_EQ(w.control(ControlId::SchemeToggle)->caption(), "部");
    EXPECT_EQ(w.key(7).caption(), "ba");
    // Each window keeps its own board.
    EXPECT_EQ(kb.model(kb.board()).scheme(), Scheme::Pinyin);
}

TEST(Boards, ToggleOnTheCompositionBoardMovesTheFocusOffTheTextBox) {
    TestKeyboard kb;
    ASSERT_TRUE(kb.start());
    KeyboardWindow& board = kb.board();
    // The text box can hold the focus only in an active window. Without these steps the check that
    // it lost the focus could pass whatever the click did.
    board.show();
    board.activateWindow();
    board.textBox()->setFocus();
    click(board.control(ControlId::SchemeToggle));
    EXPECT_FALSE(board.textBox()->hasFocus());
    EXPECT_EQ(board.focusWidget(), &board);  // the window, whose controls are drawn on it
}

TEST(Boards, TheSchemeToggleNamesZhuyinForAZhuyinSet) {
    struct Case {
        QString firstCaption;
        QString radicalFace;  // the toggle's face on the radical boards
    };
    // Key 0 has the same caption in each case, so the caption of key 1 is what makes the
    // difference.
    const Case cases[] = {{"ba", "拼"}, {"ㄅㄚ", "注"}, {"", "拼"}};
    for (const Case& c : cases) {
        TestKeyboard kb;
        kb.write("a3.txt", boardLines({{0, "符號"}, {1, c.firstCaption}}));
        ASSERT_TRUE(kb.start());
        KeyboardWindow& w = kb.direct();
        EXPECT_EQ(w.control(ControlId::SchemeToggle)->caption(), "部");
        click(w.control(ControlId::SchemeToggle));
        EXPECT_EQ(w.control(ControlId::SchemeToggle)->caption(), c.radicalFace)
            << c.firstCaption.toStdString();
    }
}

// The model names the scheme the toggle switches to by the phonetic boards' alphabet: 粵 for a
// Jyutping set, whose Latin captions pinyin could not spell (long aa, oe, eo, final stops).
TEST(Boards, TheSchemeToggleCaptionFollowsThePhoneticAlphabet) {
    struct Case {
        QStringList captions;
        PhoneticAlphabet alphabet;
        QString radicalFace;
    };
    const Case cases[] = {
        {{"ba", "zhaN", "ji+"}, PhoneticAlphabet::Pinyin, "拼"},
        {{"ㄅㄚ", "ㄓ+"}, PhoneticAlphabet::Zhuyin, "注"},
        {{"a", "baa", "gwoN"}, PhoneticAlphabet::Jyutping, "粵"},
        {{"bat", "seoi"}, PhoneticAlphabet::Jyutping, "粵"},
        {{"ci+", "hoeN"}, PhoneticAlphabet::Jyutping, "粵"},
        {{"a-z", "A-Z"}, PhoneticAlphabet::Pinyin, "拼"},
        {{}, PhoneticAlphabet::Pinyin, "拼"},
    };
    for (const Case& c : cases) {
        TestKeyboard kb;
        QMap<int, QString> lines{{0, "符號"}};
        // Captions start at key 1, after the fixed one on key 0: "a", "baa" and "gwoN" land on
        // keys 1, 2 and 3.
        for (int i = 0; i < c.captions.size(); ++i) lines.insert(i + 1, c.captions[i]);
        kb.write("a3.txt", boardLines(lines));
        ASSERT_TRUE(kb.start());
        KeyboardWindow& w = kb.direct();
        const std::string what = c.captions.join(' ').toStdString();
        EXPECT_EQ(kb.model(w).phoneticAlphabet(), c.alphabet) << what;
        // Before the click the face is the same for every alphabet, since it names the radical
        // scheme; only from the radical side does the alphabet show.
        EXPECT_EQ(kb.model(w).schemeToggleCaption(), "部") << what;
        click(w.control(ControlId::SchemeToggle));
        EXPECT_EQ(kb.model(w).schemeToggleCaption(), c.radicalFace) << what;
    }
}
