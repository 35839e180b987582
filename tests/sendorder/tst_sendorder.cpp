// Presses that arrive while an earlier send waits in its pause: each acts on the grid as it
// stood at its own press, and is typed after the earlier one, in the order of the presses. And
// no report of where the pointer is gets lost on the way.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

#include "output/pacing.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

constexpr WindowHandle kTarget = 4242;

class SendOrder : public ::testing::Test {
  protected:
    TestKeyboard kb;

    void SetUp() override {
        kb.write("a2.txt", boardLines({{10, "中天文國人"}, {11, "日月"}}));
        kb.write("wtt.txt", {"中國", "中文", "天下"});
        ASSERT_TRUE(kb.start());
        kb.desktop->foreground = kTarget;
        hover(w().key(10));
        kb.sender->clear();
    }

    KeyboardWindow& w() { return kb.direct(); }
    const KeyboardModel& m() { return kb.model(w()); }
};

}  // namespace

TEST_F(SendOrder, APressDuringAPicksPauseIsTypedAfterThePick) {
    struct Case {
        const char* what;
        std::function<void(KeyboardWindow&)> duringThePause;
        QString typed;
        int undoDepth;
        Paced ownPause;  // what the later press waits before it types, counted from its press
    };
    const Case cases[] = {
        // The grid shows 中's phrase tails from the pick's press on: cell 1 is 國.
        {"a phrase tail", [](KeyboardWindow& d) { click(d.cell(1)); }, "中國", 2, Paced::Pick},
        {"a right-click undo", [](KeyboardWindow& d) { click(d.cell(0), Qt::RightButton); },
         "中<Backspace>", 0, Paced::Undo},
        {"the Backspace key", [](KeyboardWindow& d) { click(*d.control(ControlId::Backspace)); },
         "中<Backspace>", 0, Paced::Backspace},
        {"Esc", [](KeyboardWindow& d) { click(*d.control(ControlId::Esc)); }, "中<Esc>", 1,
         Paced::Esc},
        // The pointer back on the key fills the grid with its group: cell 1 is 天 again.
        {"a key hovered, then a character of its group",
         [](KeyboardWindow& d) {
             hover(d.key(10));
             click(d.cell(1));
         },
         "中天", 1, Paced::Pick},
    };
    for (const Case& c : cases) {
        hover(w().key(10));
        kb.sender->clear();
        QElapsedTimer sinceLaterPress;
        // Fires at the first turn of the event loop, which is inside the pick's pause; owned
        // here, so that it can never fire once this case is over.
        QTimer later;
        later.setSingleShot(true);
        QObject::connect(&later, &QTimer::timeout, [&] {
            sinceLaterPress.start();
            c.duringThePause(w());
        });
        later.start(0);
        click(w().cell(0));  // 中, which heads phrases
        ASSERT_TRUE(sinceLaterPress.isValid()) << c.what << ": nothing came during the pause";
        EXPECT_EQ(kb.sender->typedText(), c.typed) << c.what;
        EXPECT_EQ(m().undoDepth(), c.undoDepth) << c.what;
        // The later press kept its own pause before it typed (the clock started just before
        // its press).
        if (c.typed.size() > 1) {
            const double ownMs = pauseFor(c.ownPause, false) * 1000.0;
            EXPECT_GE(double(sinceLaterPress.nsecsElapsed()) / 1e6, ownMs) << c.what;
        }
    }
}

TEST_F(SendOrder, PressesDuringEachOthersPausesKeepTheirOrder) {
    // 中, then 國 while 中 waits, then the undo of 國 while 國 waits: each in its turn.
    // Each fires at the first turn of the event loop, inside the pause of the press before.
    QTimer undoLater, phraseLater;
    for (QTimer* t : {&undoLater, &phraseLater}) t->setSingleShot(true);
    QObject::connect(&undoLater, &QTimer::timeout, [this] { click(w().cell(0), Qt::RightButton); });
    QObject::connect(&phraseLater, &QTimer::timeout, [this, &undoLater] {
        undoLater.start(0);
        click(w().cell(1));
    });
    phraseLater.start(0);
    click(w().cell(0));
    QTest::qWait(200);
    EXPECT_EQ(kb.sender->typedText(), "中國<Backspace>");
    EXPECT_EQ(m().undoDepth(), 1);
    EXPECT_EQ(m().view(), GridView::PhraseList);
}

TEST_F(SendOrder, AKeyReachedWithTheButtonDownIsHoveredAtTheRelease) {
    // On a busy desktop the release can come after the pointer has moved on: the movement
    // went to the pressed cell, the release reports the pointer on key 11.
    ControlButton& key = w().key(11);
    const QPointF onKey = QPointF(key.pos()) + QPointF(key.width() / 2.0, key.height() / 2.0);
    press(w().cell(1));  // 天
    QMouseEvent move(QEvent::MouseMove, onKey, w().mapToGlobal(onKey), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&w(), &move);
    EXPECT_EQ(m().currentKey(), 10) << "the grid followed a movement with the button down";
    QMouseEvent up(QEvent::MouseButtonRelease, onKey, w().mapToGlobal(onKey), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w(), &up);
    EXPECT_EQ(m().currentKey(), 11);
    click(w().cell(1));  // no movement: the pointer came straight down from the key
    EXPECT_EQ(kb.sender->typedText(), "天月");
}
