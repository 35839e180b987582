#include <gtest/gtest.h>

#include "output/edit_keys.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

constexpr WindowHandle kTarget = 31;
constexpr int kDelay = 300;  // the desktop's repeat delay in these tests

class EditKeys : public ::testing::Test {
  protected:
    TestKeyboard kb;
    void SetUp() override {
        kb.write("a2.txt", boardLines({{10, "天"}}));
        kb.desktop->repeatDelayMs = kDelay;
        ASSERT_TRUE(kb.start());
        kb.setTarget(w(), kTarget);
    }
    KeyboardWindow& w() { return kb.direct(); }
    QString typed() {
        QString t = kb.sender->typedText();
        kb.sender->clear();
        return t;
    }
    // A character picked, so that the grid has something to take back.
    void pickCharacter() {
        hover(w().key(10));
        click(w().cell(0));
        typed();
    }
    void hold(ControlButton* control, int ms) {
        press(*control);
        QTest::qWait(ms);
        release(*control);
    }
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
        pickCharacter();
        kb.desktop->activations.clear();
        click(w().control(c.control));
        EXPECT_EQ(typed(), c.typed);
        EXPECT_FALSE(kb.desktop->activations.empty()) << c.typed.toStdString();
        EXPECT_EQ(kb.desktop->activations.front(), kTarget);
        // What the grid can still take back: the character, unless the key forgot it.
        click(w().cell(0), Qt::RightButton);
        EXPECT_EQ(typed(), c.clearsUndo ? "" : "<Backspace>") << c.typed.toStdString();
    }
}

TEST_F(EditKeys, RightClickSendsNothingAndEndsTheRepeat) {
    for (ControlId c : {ControlId::Space, ControlId::Backspace, ControlId::Delete,
                        ControlId::ArrowUp, ControlId::Enter}) {
        press(*w().control(ControlId::ArrowRight));  // held, and repeating after the delay
        typed();
        kb.desktop->activations.clear();
        press(*w().control(c), Qt::RightButton);
        EXPECT_EQ(typed(), "");
        EXPECT_EQ(kb.desktop->activations.size(), 1u);
        release(*w().control(c), Qt::RightButton);
        QTest::qWait(kDelay + 200);
        // Enter is no held key: the arrow goes on repeating until its own release.
        EXPECT_EQ(typed().isEmpty(), c != ControlId::Enter) << int(c);
        release(*w().control(ControlId::ArrowRight));
        typed();
    }
}

TEST_F(EditKeys, AClickShorterThanTheRepeatDelayTypesOnce) {
    // Ordinary clicks, held as people hold them; the repeat timer must not add to them.
    for (int i = 0; i < 10; ++i) hold(w().control(ControlId::Space), 120);
    EXPECT_EQ(typed(), QString(10, ' '));
    for (int i = 0; i < 3; ++i) hold(w().control(ControlId::ArrowLeft), 90);
    EXPECT_EQ(typed(), "<Left><Left><Left>");
}

TEST_F(EditKeys, HeldKeysRepeatAfterTheDelay) {
    // Space: one on the press, nothing until the delay, then one at the delay and one at
    // every 150 ms while held.
    press(*w().control(ControlId::Space));
    QTest::qWait(kDelay - 100);
    EXPECT_EQ(typed(), " ");
    QTest::qWait(100 + 150 * 2 + 70);
    release(*w().control(ControlId::Space));
    const QString repeated = typed();
    EXPECT_GE(repeated.size(), 2);
    EXPECT_LE(repeated.size(), 4);
    EXPECT_EQ(repeated, QString(repeated.size(), ' '));
    QTest::qWait(kDelay + 200);
    EXPECT_EQ(typed(), "");  // the release ended it

    press(*w().control(ControlId::ArrowDown));
    QTest::qWait(kDelay + 100);
    release(*w().control(ControlId::ArrowDown));
    EXPECT_TRUE(typed().startsWith("<Down><Down>"));

    // Backspace and Delete go once per press however long they are held.
    hold(w().control(ControlId::Backspace), kDelay + 400);
    hold(w().control(ControlId::Delete), kDelay + 400);
    EXPECT_EQ(typed(), "<Backspace><Delete>");
}

TEST_F(EditKeys, WithoutTheDesktopsDelayTheRepeatWaitsHalfASecond) {
    TestKeyboard other;
    ASSERT_TRUE(other.start());
    KeyboardWindow& d = other.direct();
    press(*d.control(ControlId::Space));
    QTest::qWait(430);
    EXPECT_EQ(other.sender->typedText(), " ");  // no repeat before half a second
    QTest::qWait(370);
    release(*d.control(ControlId::Space));
    EXPECT_GE(other.sender->typedText().size(), 2);  // and repeats after it
}

TEST_F(EditKeys, ReleaseDuringThePauseDoesNotLeaveTheArrowRepeating) {
    // The release arrives while the press still waits for the target.
    QTimer::singleShot(5, [this] { release(*w().control(ControlId::ArrowLeft)); });
    press(*w().control(ControlId::ArrowLeft));
    EXPECT_EQ(typed(), "<Left>");
    QTest::qWait(kDelay + 200);
    EXPECT_EQ(typed(), "");
}

TEST_F(EditKeys, SendArrowIgnoresOtherIndices) {
    sendArrow(*kb.sender, 4);
    sendArrow(*kb.sender, -1);
    sendArrow(*kb.sender, 0);
    EXPECT_EQ(typed(), "<Left>");
}

TEST_F(EditKeys, CompositionBoardTypesIntoItsTextBoxWithoutActivating) {
    KeyboardWindow& board = kb.board();
    kb.setTarget(board, kTarget);
    kb.desktop->activations.clear();
    for (int i = 0; i < 3; ++i) click(board.control(ControlId::Space));
    click(board.control(ControlId::ArrowLeft));
    click(board.control(ControlId::Backspace));
    click(board.control(ControlId::Enter));
    EXPECT_EQ(board.textBox()->toPlainText(), " \n ");
    click(board.control(ControlId::Delete));
    EXPECT_EQ(board.textBox()->toPlainText(), " \n");
    // A click held as long as an ordinary one types one space there too.
    hold(board.control(ControlId::Space), 120);
    EXPECT_EQ(board.textBox()->toPlainText(), " \n ");
    EXPECT_TRUE(kb.desktop->activations.empty());
    EXPECT_EQ(typed(), "");  // nothing went to the desktop
}
