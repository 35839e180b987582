#include <gtest/gtest.h>

#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

constexpr int kDwell = 300;

class Dwell : public ::testing::Test {
  protected:
    TestKeyboard kb;
    void SetUp() override {
        kb.write("a2.txt", boardLines({{10, "中天"}}));
        kb.write("wtt.txt", {"中國", "中文"});
        kb.settings.dwellOn = true;
        kb.settings.dwellMs = kDwell;
        kb.desktop->repeatDelayMs = 200;
        ASSERT_TRUE(kb.start());
        const QRect g = w().geometry();
        kb.desktop->rects[w().handle()] = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
        hover(w().key(10));
        kb.sender->clear();
    }
    KeyboardWindow& w() { return kb.direct(); }
    QString typed() {
        QString t = kb.sender->typedText();
        kb.sender->clear();
        return t;
    }
    // The user's hand comes to rest on the control: two movements, the last at its middle.
    void restOn(ControlButton& control) {
        hoverAt(control, QPointF(2, 2));
        hover(control);
    }
};

}  // namespace

TEST_F(Dwell, RestingOnACellPicksItOnceAfterTheDwellTime) {
    restOn(w().cell(0));
    QTest::qWait(kDwell - 120);
    EXPECT_EQ(typed(), "");
    ASSERT_TRUE(w().cell(0).progress());  // filling
    EXPECT_LT(*w().cell(0).progress(), 1.0);
    QTest::qWait(120 + 250);
    EXPECT_EQ(typed(), "中");
    EXPECT_FALSE(w().cell(0).progress());
    // Once: resting on, and moving less than a steady hand does, clicks no more.
    hoverAt(w().cell(0), QPointF(w().cell(0).width() / 2.0 + 2, w().cell(0).height() / 2.0));
    QTest::qWait(kDwell * 2);
    EXPECT_EQ(typed(), "");
    // Moving on to a phrase: it goes too.
    restOn(w().cell(1));
    QTest::qWait(kDwell + 250);
    EXPECT_EQ(typed(), "國");
}

TEST_F(Dwell, NothingHappensWhereTheKeyboardPutThePointer) {
    // Resting on a key: the key's press hands the output back and puts the pointer on cell 20.
    restOn(w().key(10));
    QTest::qWait(kDwell + 250);
    ASSERT_FALSE(kb.desktop->pointerMoves.empty());
    const auto [x, y] = kb.desktop->pointerMoves.back();
    // The window system then reports the pointer over cell 20, where it was put.
    ControlButton& cell = w().cell(20);
    hoverAt(cell, QPointF(w().mapFromGlobal(QPoint(x, y)) - cell.pos()));
    QTest::qWait(kDwell * 2);
    EXPECT_EQ(typed(), "");
    EXPECT_FALSE(cell.progress());
    // The user moves it: now it counts.
    restOn(w().cell(0));
    QTest::qWait(kDwell + 250);
    EXPECT_EQ(typed(), "中");
}

TEST_F(Dwell, TheTitleSwitchesTheNextClickToTheRightButton) {
    restOn(w().cell(0));
    QTest::qWait(kDwell + 250);
    restOn(w().cell(1));  // a phrase
    QTest::qWait(kDwell + 250);
    EXPECT_EQ(typed(), "中國");
    restOn(w().title());
    QTest::qWait(kDwell + 250);
    EXPECT_FALSE(w().title().progress());
    restOn(w().cell(5));  // a right click anywhere on the grid takes the phrase back
    QTest::qWait(kDwell + 250);
    EXPECT_EQ(typed(), "<Backspace>");
    // Back to the left button after one right click: the phrase list is back, and its first
    // cell, the character itself, is typed again.
    restOn(w().cell(0));
    QTest::qWait(kDwell + 250);
    EXPECT_EQ(typed(), "中");
}

TEST_F(Dwell, AHeldKeyRepeatsWhileThePointerRestsOnIt) {
    restOn(*w().control(ControlId::Space));
    QTest::qWait(kDwell + 100);
    EXPECT_EQ(typed(), " ");
    QTest::qWait(200 + 150 + 100);  // the repeat delay, then the interval
    const QString repeated = typed();
    EXPECT_GE(repeated.size(), 2);
    EXPECT_EQ(repeated, QString(repeated.size(), ' '));
    restOn(w().cell(30));  // moving away lets go of the key
    QTest::qWait(400);
    EXPECT_EQ(typed(), "");
}

TEST_F(Dwell, OffByDefaultAndFromTheMenu) {
    TestKeyboard other;
    ASSERT_TRUE(other.start());
    hoverAt(other.direct().cell(0), QPointF(2, 2));
    hover(other.direct().cell(0));
    QTest::qWait(1000);
    EXPECT_FALSE(other.direct().cell(0).progress());
    kb.app->setDwell(false, kDwell);
    restOn(w().cell(0));
    QTest::qWait(kDwell + 250);
    EXPECT_EQ(typed(), "");
}
