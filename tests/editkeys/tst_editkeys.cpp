#include <gtest/gtest.h>

#include "input/character_grid.h"
#include "output/edit_keys.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

constexpr WindowHandle kTarget = 31;

class EditKeys : public ::testing::Test {
  protected:
    TestKeyboard kb;
    void SetUp() override {
        kb.write("a2.txt", boardLines({{10, "天"}}));
        ASSERT_TRUE(kb.start());
        w().state.targetWindow = kTarget;
    }
    KeyboardWindow& w() { return kb.direct(); }
    QString typed() {
        QString t = kb.sender->typedText();
        kb.sender->clear();
        return t;
    }
    // Waits for n ticks of the 150 ms repeat timer.
    void ticks(int n) { QTest::qWait(150 * n + 60); }
};

}  // namespace

TEST_F(EditKeys, EachKeySendsItsKeystroke) {
    struct Case {
        ControlId control;
        QString typed;
        bool clearsUndo;
    };
    const Case cases[] = {
        {ControlId::Esc, "<Esc>", false},        {ControlId::Backspace, "<Backspace>", true},
        {ControlId::Delete, "<Delete>", true},   {ControlId::TabOrSend, "<Tab>", true},
        {ControlId::Space, " ", true},           {ControlId::Enter, "<Enter>", true},
        {ControlId::ArrowLeft, "<Left>", false}, {ControlId::ArrowRight, "<Right>", false},
        {ControlId::ArrowUp, "<Up>", false},     {ControlId::ArrowDown, "<Down>", false},
    };
    for (const auto& c : cases) {
        w().state.undoDepth = 3;
        kb.desktop->activations.clear();
        click(w().control(c.control));
        EXPECT_EQ(typed(), c.typed);
        EXPECT_EQ(w().state.undoDepth, c.clearsUndo ? 0 : 3) << c.typed.toStdString();
        EXPECT_FALSE(kb.desktop->activations.empty()) << c.typed.toStdString();
        EXPECT_EQ(kb.desktop->activations.front(), kTarget);
        EXPECT_EQ(w().state.repeatKind, 0) << c.typed.toStdString();
    }
}

TEST_F(EditKeys, RightClickSendsNothingAndEndsTheRepeat) {
    for (ControlId c : {ControlId::Space, ControlId::Backspace, ControlId::Delete,
                        ControlId::ArrowUp, ControlId::Enter}) {
        w().state.repeatKind = 3;
        kb.desktop->activations.clear();
        press(*w().control(c), Qt::RightButton);
        EXPECT_EQ(typed(), "");
        EXPECT_EQ(kb.desktop->activations.size(), 1u);
        if (c != ControlId::Enter) {
            EXPECT_EQ(w().state.repeatKind, 0);
        }
        release(*w().control(c), Qt::RightButton);
    }
}

TEST_F(EditKeys, SpaceAndArrowsRepeatWhileHeld) {
    press(*w().control(ControlId::Space));
    ticks(2);
    release(*w().control(ControlId::Space));
    const QString spaces = typed();
    EXPECT_GE(spaces.size(), 3);  // one on the press, one a tick
    EXPECT_EQ(spaces, QString(spaces.size(), ' '));
    ticks(1);
    EXPECT_EQ(typed(), "");  // the release ended it

    press(*w().control(ControlId::ArrowDown));
    ticks(1);
    release(*w().control(ControlId::ArrowDown));
    EXPECT_TRUE(typed().startsWith("<Down><Down>"));

    // Backspace and Delete go once per press however long they are held.
    press(*w().control(ControlId::Backspace));
    ticks(2);
    release(*w().control(ControlId::Backspace));
    EXPECT_EQ(typed(), "<Backspace>");
}

TEST_F(EditKeys, ReleaseDuringThePauseDoesNotLeaveTheArrowRepeating) {
    // The release arrives while the press still waits for the target.
    QTimer::singleShot(5, [this] { release(*w().control(ControlId::ArrowLeft)); });
    press(*w().control(ControlId::ArrowLeft));
    EXPECT_EQ(typed(), "<Left>");
    ticks(2);
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(w().state.repeatKind, 0);
}

TEST_F(EditKeys, SendArrowIgnoresOtherIndices) {
    sendArrow(*kb.sender, 4);
    sendArrow(*kb.sender, -1);
    sendArrow(*kb.sender, 0);
    EXPECT_EQ(typed(), "<Left>");
}

TEST_F(EditKeys, CompositionBoardTypesIntoItsTextBoxWithoutActivating) {
    KeyboardWindow& board = kb.board();
    board.state.targetWindow = kTarget;
    kb.desktop->activations.clear();
    for (int i = 0; i < 3; ++i) click(board.control(ControlId::Space));
    click(board.control(ControlId::ArrowLeft));
    click(board.control(ControlId::Backspace));
    click(board.control(ControlId::Enter));
    EXPECT_EQ(board.textBox()->toPlainText(), " \n ");
    click(board.control(ControlId::Delete));
    EXPECT_EQ(board.textBox()->toPlainText(), " \n");
    EXPECT_TRUE(kb.desktop->activations.empty());
    EXPECT_EQ(typed(), "");  // nothing went to the desktop
}
