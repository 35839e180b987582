#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointingDevice>
#include <functional>

#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

constexpr WindowHandle kTarget = 77;

// A finger on a touch screen, through the toolkit's own touch events.
QPointingDevice* touchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}
QPoint middleOf(const ControlButton& c) {
    return c.geometry().center();
}
void touchDown(ControlButton& c, QPoint by = {}) {
    QTest::touchEvent(c.surface(), touchScreen()).press(0, middleOf(c) + by, c.surface());
}
void touchMoveBy(ControlButton& c, QPoint by) {
    QTest::touchEvent(c.surface(), touchScreen()).move(0, middleOf(c) + by, c.surface());
}
void touchMove(ControlButton& from, ControlButton& to) {
    QTest::touchEvent(from.surface(), touchScreen()).move(0, middleOf(to), from.surface());
}
void touchUp(ControlButton& c) {
    QTest::touchEvent(c.surface(), touchScreen()).release(0, middleOf(c), c.surface());
}
void tap(ControlButton& c) {
    touchDown(c);
    touchUp(c);
}

// Waits, for at most a generous time, until the condition holds.
bool waitFor(const std::function<bool()>& condition, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

enum class Gesture { Tap, LongPress, TapMovingAway };

// A keyboard of its own for each case, touched.
struct TouchedKeyboard {
    TestKeyboard kb;
    bool start() {
        kb.write("a2.txt", boardLines({{10, "中天"}, {30, "乙甲"}}));
        kb.write("wtt.txt", {"中國", "中文"});
        if (!kb.start()) return false;
        kb.setTarget(w(), kTarget);
        const QRect g = w().geometry();
        kb.desktop->rects[w().handle()] = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
        return true;
    }
    KeyboardWindow& w() { return kb.direct(); }
    KeyboardWindow& b() {
        KeyboardWindow& board = kb.board();
        if (!board.isVisible()) {
            board.show();
            kb.setTarget(board, kTarget);
        }
        return board;
    }
    QString typed() {
        QString t = kb.sender->typedText();
        kb.sender->clear();
        return t;
    }
    // The gesture on the control; a long press waits for its count to fill, showing it.
    void perform(Gesture gesture, ControlButton& c, ControlButton* away) {
        touchDown(c);
        ASSERT_TRUE(c.progress()) << "the long press's count shows from the touch on";
        EXPECT_LT(*c.progress(), 1.0);
        switch (gesture) {
            case Gesture::Tap:
                touchUp(c);
                break;
            case Gesture::LongPress:
                ASSERT_TRUE(waitFor([&] { return !c.progress(); }));
                touchUp(c);
                break;
            case Gesture::TapMovingAway:
                touchMove(c, *away);
                touchUp(*away);
                break;
        }
    }
};

class Touch : public ::testing::Test, public TouchedKeyboard {
  protected:
    void SetUp() override { ASSERT_TRUE(start()); }
};

}  // namespace

// Each gesture acts as the mouse button it stands for, where the finger lands, without a hover
// first and without placing the pointer.
TEST(TouchGestures, ActAsTheButtons) {
    struct Case {
        const char* what;
        std::function<void(TouchedKeyboard&)> before;
        std::function<ControlButton&(TouchedKeyboard&)> control;
        Gesture gesture;
        std::function<void(TouchedKeyboard&)> expect;
        std::function<ControlButton&(TouchedKeyboard&)> away = nullptr;
    };
    const Case cases[] = {
        {"tap on a key: its group, and its press", [](TouchedKeyboard&) {},
         [](TouchedKeyboard& t) -> ControlButton& { return t.w().key(10); }, Gesture::Tap,
         [](TouchedKeyboard& t) {
             EXPECT_EQ(t.w().cell(0).caption(), "中");
             EXPECT_EQ(t.w().cell(1).caption(), "天");
             EXPECT_EQ(t.kb.model(t.w()).currentKey(), 10);
             EXPECT_EQ(t.kb.desktop->activations, std::vector<WindowHandle>{kTarget});
         }},
        {"tap on a cell picks it", [](TouchedKeyboard& t) { hover(t.w().key(10)); },
         [](TouchedKeyboard& t) -> ControlButton& { return t.w().cell(1); }, Gesture::Tap,
         [](TouchedKeyboard& t) { EXPECT_EQ(t.typed(), "天"); }},
        {"long press on the grid takes the last pick back",
         [](TouchedKeyboard& t) {
             hover(t.w().key(10));
             click(t.w().cell(0));
             EXPECT_EQ(t.typed(), "中");
             EXPECT_EQ(t.w().cell(1).caption(), "國");  // the phrases that begin with it
         },
         [](TouchedKeyboard& t) -> ControlButton& { return t.w().cell(5); }, Gesture::LongPress,
         [](TouchedKeyboard& t) {
             EXPECT_EQ(t.typed(), "<Backspace>");
             EXPECT_EQ(t.w().cell(1).caption(), "天");
         }},
        {"long press on a key switches windows", [](TouchedKeyboard&) {},
         [](TouchedKeyboard& t) -> ControlButton& { return t.w().key(10); }, Gesture::LongPress,
         [](TouchedKeyboard& t) {
             EXPECT_FALSE(t.w().isVisible());
             EXPECT_TRUE(t.kb.app->compositionBoard().isVisible());
         }},
        {"long press on Send puts the sent text back",
         [](TouchedKeyboard& t) {
             t.b().textBox()->setPlainText("甲乙");
             click(t.b().control(ControlId::TabOrSend));
             EXPECT_EQ(QGuiApplication::clipboard()->text(), "甲乙");
             EXPECT_EQ(t.b().textBox()->toPlainText(), "");
         },
         [](TouchedKeyboard& t) -> ControlButton& { return *t.b().control(ControlId::TabOrSend); },
         Gesture::LongPress,
         [](TouchedKeyboard& t) { EXPECT_EQ(t.b().textBox()->toPlainText(), "甲乙"); }},
        {"tap on Send sends", [](TouchedKeyboard& t) { t.b().textBox()->setPlainText("丙"); },
         [](TouchedKeyboard& t) -> ControlButton& { return *t.b().control(ControlId::TabOrSend); },
         Gesture::Tap,
         [](TouchedKeyboard& t) {
             EXPECT_EQ(QGuiApplication::clipboard()->text(), "丙");
             EXPECT_EQ(t.typed(), "<C-v>");
         }},
        {"a tap that moves off the cell clicks nothing",
         [](TouchedKeyboard& t) { hover(t.w().key(10)); },
         [](TouchedKeyboard& t) -> ControlButton& { return t.w().cell(0); }, Gesture::TapMovingAway,
         [](TouchedKeyboard& t) {
             EXPECT_EQ(t.typed(), "");
             EXPECT_EQ(t.w().cell(0).caption(), "中");
         },
         [](TouchedKeyboard& t) -> ControlButton& { return t.w().cell(7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TouchedKeyboard t;
        ASSERT_TRUE(t.start());
        c.before(t);
        t.kb.sender->clear();
        t.kb.desktop->activations.clear();
        t.kb.desktop->pointerMoves.clear();
        ControlButton& control = c.control(t);
        t.perform(c.gesture, control, c.away ? &c.away(t) : nullptr);
        c.expect(t);
        EXPECT_FALSE(control.progress()) << "the count's bar is gone";
        EXPECT_TRUE(t.kb.desktop->pointerMoves.empty()) << "the pointer is left where it is";
    }
}

// The next touch lands where the finger goes; a mouse press afterwards places the pointer as
// it always has.
TEST_F(Touch, ThePointerIsPlacedForTheMouseOnly) {
    tap(w().key(30));
    tap(w().cell(1));
    EXPECT_EQ(typed(), "甲");
    EXPECT_TRUE(kb.desktop->pointerMoves.empty());
    hover(w().key(30));
    press(w().key(30));
    release(w().key(30));
    ASSERT_EQ(kb.desktop->pointerMoves.size(), 1u);
    const QPoint at(kb.desktop->pointerMoves[0].first, kb.desktop->pointerMoves[0].second);
    EXPECT_TRUE(w().cell(20).geometry().contains(w().mapFromGlobal(at)));
}

// Dwell clicking counts the mouse's rests only: a finger held on a cell past the dwell time
// clicks nothing, and a tap clicks once.
TEST_F(Touch, DwellIgnoresTouches) {
    constexpr int kDwell = 300;
    kb.app->setDwell(true, kDwell);
    tap(w().key(10));
    touchDown(w().cell(0));
    QTest::qWait(kDwell + 200);
    touchMove(w().cell(0), w().cell(7));
    touchUp(w().cell(7));
    QTest::qWait(kDwell + 200);
    EXPECT_EQ(typed(), "");
    tap(w().cell(0));
    QTest::qWait(kDwell + 200);
    EXPECT_EQ(typed(), "中");
}

// Held still means within a few pixels: a finger drifting further starts the count over, and
// it still taps when lifted on the control.
TEST_F(Touch, ADriftingFingerStartsTheLongPressOver) {
    hover(w().key(10));
    ControlButton& cell = w().cell(0);
    touchDown(cell);
    ASSERT_TRUE(waitFor([&] { return cell.progress() && *cell.progress() > 0; }));
    touchMoveBy(cell, QPoint(TouchPress::kSteadiness, 0));  // steady enough
    ASSERT_TRUE(cell.progress());
    EXPECT_GT(*cell.progress(), 0);
    touchMoveBy(cell, QPoint(-TouchPress::kSteadiness, TouchPress::kSteadiness + 1));
    ASSERT_TRUE(cell.progress());
    EXPECT_EQ(*cell.progress(), 0);
    touchUp(cell);
    EXPECT_EQ(typed(), "中");
}

// A finger on the background drags the keyboard, as the left button does.
TEST_F(Touch, AFingerDragsTheWindowByItsBackground) {
    const QPoint from = w().pos();
    const QPoint at(3, w().height() / 2);
    QTest::touchEvent(&w(), touchScreen()).press(0, at, &w());
    QTest::touchEvent(&w(), touchScreen()).move(0, at + QPoint(30, 20), &w());
    // The window followed the finger: it lifts where it came to rest over the window.
    QTest::touchEvent(&w(), touchScreen()).release(0, at, &w());
    EXPECT_EQ(w().pos(), from + QPoint(30, 20));
    EXPECT_EQ(typed(), "");
}

// Scanning is as it was: a touch anywhere over the keyboard is a switch press, and what it
// touches is not clicked.
TEST(TouchScanning, ATapIsASwitchPress) {
    TouchedKeyboard t;
    t.kb.settings.scanMode = ScanMode::Step;
    ASSERT_TRUE(t.start());
    Scanner& scanner = t.kb.app->scanner();
    const ScanPlace before = scanner.place();
    t.kb.app->direct().input->hoverKey(10);  // the mouse's hover is a switch's too
    ASSERT_EQ(t.w().cell(0).caption(), "中");
    tap(t.w().cell(0));
    EXPECT_NE(scanner.place(), before);
    EXPECT_EQ(t.typed(), "");
}

// Windows turns a finger held down into a right click of its own, which must not take back a
// second time what the long press took back.
TEST_F(Touch, WindowsOwnRightClickFromAFingerIsLeftToTheLongPress) {
    hover(w().key(10));
    click(w().cell(0));
    EXPECT_EQ(typed(), "中");
    ControlButton& cell = w().cell(5);
    const QPointF at = QPointF(cell.geometry().center());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, at, w().mapToGlobal(at), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                          Qt::NoModifier, Qt::MouseEventSynthesizedBySystem);
        QCoreApplication::sendEvent(&w(), &event);
    }
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(w().cell(1).caption(), "國");
}

// However the toolkit reports a finger or a pen, it taps where it lands and the pointer stays;
// the mouse's own press still places it.
TEST(TouchDevices, EveryWayAFingerComesIsOne) {
    static const QPointingDevice pen("pen", 901, QInputDevice::DeviceType::Stylus,
                                     QPointingDevice::PointerType::Pen,
                                     QInputDevice::Capability::Position, 1, 3);
    struct Case {
        const char* what;
        const QPointingDevice* device;
        Qt::MouseEventSource source;
        bool finger;
    };
    const Case cases[] = {
        {"a touch screen, as the toolkit makes mouse events of it", touchScreen(),
         Qt::MouseEventSynthesizedByQt, true},
        {"a pen, as the toolkit makes mouse events of a tablet's", &pen,
         Qt::MouseEventSynthesizedByQt, true},
        {"Windows' own mouse events made from a touch", QPointingDevice::primaryPointingDevice(),
         Qt::MouseEventSynthesizedBySystem, true},
        {"the mouse", QPointingDevice::primaryPointingDevice(), Qt::MouseEventNotSynthesized,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TouchedKeyboard t;
        ASSERT_TRUE(t.start());
        ControlButton& key = t.w().key(30);
        const QPointF at = QPointF(key.geometry().center());
        if (!c.finger) hover(key);  // the mouse comes over the key before it presses
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, at, t.w().mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier, c.source, c.device);
            QCoreApplication::sendEvent(&t.w(), &event);
        }
        EXPECT_EQ(t.w().cell(0).caption(), "乙");
        EXPECT_EQ(t.kb.desktop->activations, std::vector<WindowHandle>{kTarget});
        EXPECT_EQ(t.kb.desktop->pointerMoves.size(), c.finger ? 0u : 1u);
    }
}
