#include <gtest/gtest.h>

#include <functional>

#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

constexpr WindowHandle kTarget = 4242;

// A small table set: key 10 holds characters with and without phrases, key 3 is a symbol
// key of pinyin I (no phrases, same symbol twice allowed), key 61 the ampersand group.
class Grid : public ::testing::Test {
  protected:
    TestKeyboard kb;

    void SetUp() override {
        kb.write("a2.txt",
                 boardLines({{10, "中天文國人"}, {3, "+%{中"}, {61, "ABCDEFGHIJKLMNOP"}}));
        kb.write("a1.txt", boardLines({{10, "zhong tian"}}));
        kb.write("c2.txt", boardLines({{10, "木中"}}));
        kb.write("wtt.txt", {"中國", "中文", "中華民國", "中", "天下", " 註", "天天"});
        kb.write("e.txt", {"，。+{、"});
        ASSERT_TRUE(kb.start());
        kb.desktop->foreground = kTarget;
        hover(w().key(10));
        ASSERT_EQ(kb.target(w()), kTarget);
        kb.sender->clear();
        kb.desktop->activations.clear();
    }

    KeyboardWindow& w() { return kb.direct(); }
    const KeyboardModel& m() { return kb.model(w()); }
    GridView view() { return m().view(); }
    int depth() { return m().undoDepth(); }
    // Board 0-3: pinyin I, pinyin II, radical I, radical II, through the toggles.
    void setBoard(int board) {
        if ((m().scheme() == Scheme::Radical) != (board / 2 == 1))
            click(w().control(ControlId::SchemeToggle));
        if ((m().level() == Level::Two) != (board % 2 == 1))
            click(w().control(ControlId::LevelToggle));
    }

    QString typed() {
        QString t = kb.sender->typedText();
        kb.sender->clear();
        return t;
    }
    void left(int cell) { click(w().cell(cell)); }
    void right(int cell = 0) { click(w().cell(cell), Qt::RightButton); }
    QPoint lastPointer() {
        auto [x, y] = kb.desktop->pointerMoves.back();
        return QPoint(x, y);
    }
};

}  // namespace

TEST_F(Grid, PickPhraseSymbolsAndWalkBack) {
    kb.desktop->rects[w().handle()] = {100, 200, 675, 413};

    // A character with phrases: typed, and the tails of its phrases fill the other cells.
    left(0);
    EXPECT_EQ(typed(), "中");
    EXPECT_EQ(kb.desktop->activations, std::vector<WindowHandle>{kTarget});
    EXPECT_EQ(view(), GridView::PhraseList);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(kb.captions(w()).mid(0, 6), (QStringList{"中", "國", "文", "華民國", "", ""}));
    EXPECT_EQ(kb.fonts(w()).mid(0, 4), (QList<double>{13, 13, 13, 9}));
    EXPECT_EQ(w().cell(4).fontSize(), 9);  // the empty tail of the one-character phrase

    // A tail: typed, then the symbol page with its back cell, pointer on cell 20.
    left(3);
    EXPECT_EQ(typed(), "華民國");
    EXPECT_EQ(view(), GridView::SymbolPage);
    EXPECT_EQ(depth(), 2);
    EXPECT_EQ(kb.captions(w()).mid(0, 6), (QStringList{"，", "。", "+", "{", "、", ""}));
    EXPECT_EQ(w().cell(20).caption(), "返回");
    EXPECT_EQ(w().cell(20).fontSize(), 9);
    EXPECT_EQ(w().cell(0).fontSize(), 11);
    EXPECT_EQ(lastPointer(), QPoint(100 + 1080 / 12.4 + 0.5, 200 + 1680 / 13.4 + 0.5));

    // Symbols are typed literally, even syntax characters, and each is one undo step.
    left(2);
    left(3);
    EXPECT_EQ(kb.sender->sequences, (QStringList{"{+}", "{{}"}));
    EXPECT_EQ(typed(), "+{");
    EXPECT_EQ(depth(), 4);

    right();
    EXPECT_EQ(typed(), "<Backspace>");
    EXPECT_EQ(depth(), 3);
    EXPECT_EQ(view(), GridView::SymbolPage);
    right();
    EXPECT_EQ(typed(), "<Backspace>");
    right();  // the tail: one backspace a character, and the association list comes back
    EXPECT_EQ(typed(), "<Backspace><Backspace><Backspace>");
    EXPECT_EQ(view(), GridView::PhraseList);
    EXPECT_EQ(kb.captions(w()).mid(0, 4), (QStringList{"中", "國", "文", "華民國"}));
    EXPECT_EQ(kb.fonts(w()).mid(0, 3), (QList<double>{12, 9, 9}));
    right();  // the character: the group comes back
    EXPECT_EQ(typed(), "<Backspace>");
    EXPECT_EQ(view(), GridView::Group);
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(kb.captions(w()).mid(0, 5), (QStringList{"中", "天", "文", "國", "人"}));
    EXPECT_EQ(w().cell(0).fontSize(), 12);
    // The clicks start over: the first click on a cell is no repeat.
    left(1);
    EXPECT_EQ(typed(), "天");
    right();
    typed();

    // Nothing left to take back: the pointer goes to the centre key.
    const auto moves = kb.desktop->pointerMoves.size();
    right();
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(kb.desktop->pointerMoves.size(), moves + 1);
    EXPECT_EQ(lastPointer(), QPoint(100 + 5640 / 14.4 + 0.5, 200 + 120));
}

TEST_F(Grid, TransitionsFromTheGroupView) {
    struct Step {
        const char* what;
        int key;  // hovered before the clicks
        int board;
        std::vector<int> clicks;
        QString typed;
        GridView view;
        int undoDepth;
    };
    const Step steps[] = {
        {"character with phrases", 10, 0, {1}, "天", GridView::PhraseList, 1},
        {"phrase group ended by a space line", 10, 0, {1, 1}, "天", GridView::PhraseList, 1},
        {"no-association key types the same symbol twice", 3, 0, {0, 0}, "++", GridView::Group, 1},
        {"no-association key, character with phrases", 3, 0, {3}, "中", GridView::Group, 1},
        {"radical board: a second click on the same cell types nothing",
         10,
         2,
         {1, 1},
         "中",
         GridView::PhraseList,
         1},
        {"first click after a hover is never a repeat", 10, 0, {4}, "人", GridView::Group, 1},
        {"empty cell sends nothing", 10, 0, {30}, "", GridView::Group, 0},
        {"ampersand cell", 61, 0, {13}, "&", GridView::Group, 0},
        {"ampersand cell twice: the second is a repeat click",
         61,
         0,
         {13, 13},
         "&",
         GridView::Group,
         0},
    };
    for (const Step& step : steps) {
        setBoard(step.board);
        hover(w().key(step.key));
        typed();
        for (int c : step.clicks) left(c);
        EXPECT_EQ(typed(), step.typed) << step.what;
        EXPECT_EQ(view(), step.view) << step.what;
        EXPECT_EQ(depth(), step.undoDepth) << step.what;
    }
}

TEST_F(Grid, RepeatClickPutsThePointerOnTheCentreKey) {
    setBoard(2);  // radical I
    hover(w().key(10));
    left(1);
    const auto moves = kb.desktop->pointerMoves.size();
    left(1);
    EXPECT_EQ(typed(), "中");
    EXPECT_EQ(kb.desktop->pointerMoves.size(), moves + 1);
    // After taking the character back, the same cell again is still a repeat (click A and B stay).
    right();
    typed();
    left(0);
    left(0);
    EXPECT_EQ(typed(), "木");
}

TEST_F(Grid, BackCellLeavesTheSymbolPage) {
    left(0);
    left(1);  // 國: symbol page
    typed();
    left(20);
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(view(), GridView::AfterPhrase);
    EXPECT_EQ(depth(), 2);
    // Still that page's cells: a click sends its caption and is recorded.
    left(0);
    EXPECT_EQ(typed(), "，");
    EXPECT_EQ(depth(), 3);
}

TEST_F(Grid, DepthLimitStartsTheGridOverAsAGroupView) {
    left(0);
    left(1);  // depth 2
    for (int i = 0; i < 399; ++i) left(0);
    EXPECT_EQ(depth(), 401);
    typed();
    left(1);
    EXPECT_EQ(typed(), "。");
    EXPECT_EQ(view(), GridView::Group);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(kb.captions(w()).mid(0, 5), (QStringList{"中", "天", "文", "國", "人"}));
    EXPECT_EQ(w().cell(20).fontSize(), 13);
    // Behaves as a group view: a character opens its phrases.
    left(0);
    EXPECT_EQ(typed(), "中");
    EXPECT_EQ(view(), GridView::PhraseList);
    right();
    right();
    EXPECT_EQ(typed(), "<Backspace>");  // the group view after the character was taken back
}

TEST_F(Grid, EditKeyBetweenCharacterAndPhraseIsNotErased) {
    left(0);  // 中, association list
    click(w().control(ControlId::Space));
    EXPECT_EQ(depth(), 0);
    typed();
    left(1);  // 國
    EXPECT_EQ(typed(), "國");
    EXPECT_EQ(depth(), 2);
    right();
    EXPECT_EQ(typed(), "<Backspace>");
    right();  // depth 1 stands for nothing of the grid's: the space stays
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(view(), GridView::Group);
    EXPECT_EQ(w().cell(1).caption(), "天");
    // The next character is recorded and taken back as usual.
    left(1);
    right();
    EXPECT_EQ(typed(), "天<Backspace>");
}

TEST_F(Grid, TakingBackTheOnlySymbolAfterAnEditKeyLeavesAGroupView) {
    left(0);
    left(1);  // 國: symbol page
    click(w().control(ControlId::Space));
    left(0);  // a symbol, recorded at depth 1
    ASSERT_EQ(depth(), 1);
    typed();
    right();
    EXPECT_EQ(typed(), "<Backspace>");
    EXPECT_EQ(view(), GridView::Group);
    EXPECT_EQ(w().cell(20).caption(), "");
    // A character opens its phrases again.
    left(0);
    EXPECT_EQ(typed(), "中");
    EXPECT_EQ(view(), GridView::PhraseList);
}

TEST_F(Grid, OtherButtonsActivateAndReturnToTheCentreKey) {
    click(w().cell(5), Qt::MiddleButton);
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(kb.desktop->activations, std::vector<WindowHandle>{kTarget});
    EXPECT_EQ(kb.desktop->pointerMoves.size(), 1u);
}

TEST_F(Grid, SecondClickOnThePickedCharacterOutsideTheRepeatTable) {
    // Pinyin II: key 3 is outside its repeat table, and its characters open phrases.
    TestKeyboard other;
    other.write("b2.txt", boardLines({{3, "中"}}));
    other.write("wtt.txt", {"中國", "中文"});
    ASSERT_TRUE(other.start());
    KeyboardWindow& d = other.direct();
    click(d.control(ControlId::LevelToggle));
    hover(d.key(3));
    click(d.cell(0));
    ASSERT_EQ(other.model(d).view(), GridView::PhraseList);
    other.sender->clear();
    click(d.cell(0));  // 中 again: typed again, taken as a phrase of one character
    EXPECT_EQ(other.sender->typedText(), "中");
    EXPECT_EQ(other.model(d).view(), GridView::SymbolPage);
    click(d.cell(0), Qt::RightButton);
    EXPECT_EQ(other.sender->typedText(), "中<Backspace>");
}

TEST_F(Grid, AHoverDuringThePausesDoesNotChangeWhatThePickTypes) {
    // The pointer reaches another key while the pick waits for the target.
    QStringList shownDuringThePause;
    QTimer::singleShot(0, [this, &shownDuringThePause] {
        shownDuringThePause = kb.captions(w());
        hover(w().key(61));
    });
    left(0);
    EXPECT_EQ(typed(), "中");
    // The phrase list was 中's; the hover then showed the other group, whole.
    EXPECT_EQ(shownDuringThePause.mid(0, 4), (QStringList{"中", "國", "文", "華民國"}));
    EXPECT_EQ(kb.captions(w()).mid(0, 4), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(view(), GridView::Group);
}

TEST(GridClosing, NothingIsTypedOnceTheKeyboardCloses) {
    struct Case {
        const char* what;
        std::function<void(TestKeyboard&)> before;  // what is typed and not closed
        std::function<void(TestKeyboard&)> paused;  // the action interrupted by the close
        QString typed;
    };
    auto pick = [](TestKeyboard& kb) { click(kb.direct().cell(0)); };
    const Case cases[] = {
        {"a pick", [](TestKeyboard&) {}, pick, ""},
        {"the backspaces of a take-back", pick,
         [](TestKeyboard& kb) { click(kb.direct().cell(0), Qt::RightButton); }, "中"},
        {"an edit key", [](TestKeyboard&) {},
         [](TestKeyboard& kb) { click(kb.direct().control(ControlId::Backspace)); }, ""},
        {"Send", [](TestKeyboard& kb) { kb.board().textBox()->setPlainText("中文"); },
         [](TestKeyboard& kb) { click(kb.board().control(ControlId::TabOrSend)); }, ""},
    };
    for (const Case& c : cases) {
        TestKeyboard kb;
        kb.write("a2.txt", boardLines({{10, "中天"}}));
        ASSERT_TRUE(kb.start());
        hover(kb.direct().key(10));
        c.before(kb);
        KeyboardWindow& shown = QString(c.what) == "Send" ? kb.board() : kb.direct();
        QTimer::singleShot(0, [&shown] { click(shown.control(ControlId::Close)); });
        c.paused(kb);
        QTest::qWait(100);
        EXPECT_EQ(kb.sender->typedText(), c.typed) << c.what;
        EXPECT_TRUE(kb.app->closing()) << c.what;
    }
}
