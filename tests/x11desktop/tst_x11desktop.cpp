/*
 * Runs the desktop backend from createSystemDesktop() against a live X server and window manager.
 * The tests show real Qt windows, pass their native handles to the backend, and check the outcome
 * through the backend's own queries, through Qt, or through probe helpers that read window
 * properties. Results expected by the time a call returns are compared directly, while those that
 * depend on the window manager or on Qt's event queue are polled for up to kWaitMs. The tests
 * share the one QApplication made in main.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <memory>

#include "platform/platform.h"
#include "x11_probe.h"

using namespace qelvan;

namespace {

constexpr int kWaitMs = 5000;

// A top-level window with a line edit, shown and managed by the window manager.
std::unique_ptr<QWidget> showWindow(const QString& title, QPoint pos,
                                    Qt::WindowFlags flags = Qt::Window) {
    auto widget = std::make_unique<QWidget>(nullptr, flags);
    widget->setWindowTitle(title);
    new QLineEdit(widget.get());
    widget->setGeometry(QRect(pos, QSize(200, 100)));
    widget->show();
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value: a failure is
    // recorded and the caller still gets the widget. The window is found by title, so windows open
    // together need different ones.
    EXPECT_NE(findWindowByTitle(title, kWaitMs), 0u)
        << "window not managed: " << title.toStdString();
    return widget;
}

WindowHandle handleOf(QWidget& widget) {
    return widget.winId();
}

bool waitForFocus(QWidget& widget) {
    // The widget needs its native window first: without one windowHandle() is null and would equal
    // the null focusWindow() of an unfocused application.
    return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == widget.windowHandle(); },
                           kWaitMs);
}

bool waitForState(WindowHandle window, const QString& state, bool present) {
    // Waiting for absence succeeds at once if the state never arrived, so wait for its presence
    // first.
    return QTest::qWaitFor([&] { return windowStates(window).contains(state) == present; },
                           kWaitMs);
}

class X11DesktopTest : public ::testing::Test {
  protected:
    std::unique_ptr<Desktop> desktop = createSystemDesktop();
    // Rounding from physical to logical pixels may differ by one between Qt and the backend.
    int tolerance = QGuiApplication::primaryScreen()->devicePixelRatio() > 1 ? 1 : 0;
};

TEST_F(X11DesktopTest, ActivateMovesTheFocusBetweenWindows) {
    auto first = showWindow("first", {50, 50});
    auto second = showWindow("second", {400, 300});
    // Going back to the first window covers one that has already lost the focus, not just newly
    // shown ones.
    for (QWidget* target : {first.get(), second.get(), first.get()}) {
        desktop->activate(handleOf(*target));
        // The focus is there when activate returns, before Qt has heard of it.
        EXPECT_EQ(desktop->foregroundWindow(), handleOf(*target));
        EXPECT_TRUE(waitForFocus(*target)) << target->windowTitle().toStdString();
    }
}

TEST_F(X11DesktopTest, ActivatingNothingOrAClosedWindowChangesNothing) {
    auto kept = showWindow("kept", {50, 50});
    auto gone = showWindow("gone", {400, 300});
    const WindowHandle goneHandle = handleOf(*gone);
    desktop->activate(handleOf(*kept));
    ASSERT_TRUE(waitForFocus(*kept));
    gone.reset();  // destroys the native window
    QTest::qWait(50);
    // No window, an id that was valid until just now, and an id no window is expected to have.
    for (WindowHandle w : {WindowHandle(0), goneHandle, WindowHandle(0x7ffffff0)}) {
        desktop->activate(w);
        EXPECT_EQ(desktop->foregroundWindow(), handleOf(*kept));
    }
    // The right edge was near 600 (400 + 200) while the window was open, so 0 cannot be a
    // remembered value.
    EXPECT_EQ(desktop->windowRect(goneHandle).right, 0);
    // Nothing to compare here: the calls pass by returning.
    desktop->setTopmost(goneHandle, true);
    desktop->prepareKeyboardWindow(goneHandle, false);
}

// A window no window manager manages is no application to type into: mutter 48 names a 1x1
// override-redirect window of its own the active one while a native Wayland window has the
// focus.
TEST_F(X11DesktopTest, AnUnmanagedActiveWindowIsNoApplication) {
    auto managed = showWindow("managed", {50, 50});
    desktop->activate(handleOf(*managed));
    ASSERT_TRUE(waitForFocus(*managed));
    // Not made with showWindow(), which expects a managed window.
    QWidget unmanaged(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    unmanaged.setGeometry(-100, -100, 1, 1);
    unmanaged.show();

    setActiveWindowProperty(handleOf(unmanaged));
    EXPECT_EQ(desktop->foregroundWindow(), 0u);
    // Naming the managed window again shows that the 0 came from the unmanaged one.
    setActiveWindowProperty(handleOf(*managed));
    EXPECT_EQ(desktop->foregroundWindow(), handleOf(*managed));
}

// Terminals take Ctrl+V as a character for their program: each is pasted into with its own
// keys, found by its class or instance name in any case; everything else with Ctrl+V.
TEST_F(X11DesktopTest, PasteKeysFollowTheWindowsClass) {
    auto window = showWindow("pasted into", {50, 50});
    const struct {
        const char* instance;
        const char* windowClass;
        const char* keys;
    } cases[] = {
        {"xterm", "XTerm", "+{INSERT}"},
        {"urxvt", "URxvt", "+{INSERT}"},
        {"gnome-terminal-server", "Gnome-terminal", "^+v"},
        {"konsole", "konsole", "^+v"},
        {"kitty", "KITTY", "^+v"},
        {"gedit", "Gedit", "^(v)"},
        {"terminal-notes", "Notes", "^(v)"},
    };
    // One window takes every class in turn, so an answer remembered per window would fail. The
    // last row has "terminal" in its name but is no known terminal, which rules out matching on
    // that word.
    for (const auto& c : cases) {
        setWindowClass(handleOf(*window), c.instance, c.windowClass);
        EXPECT_EQ(desktop->pasteKeys(handleOf(*window)).toStdString(), c.keys) << c.windowClass;
    }
    EXPECT_EQ(desktop->pasteKeys(0).toStdString(), "^(v)");
    EXPECT_EQ(desktop->pasteKeys(0x7ffffff0).toStdString(), "^(v)");  // no such window
}

TEST_F(X11DesktopTest, WindowRectIsTheOuterFrameInLogicalPixels) {
    auto window = showWindow("framed", {120, 80});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, kWaitMs));
    // Read after the wait, since frameGeometry() equals geometry() until the frame's size is
    // known.
    const QRect frame = window->frameGeometry();
    const ScreenRect rect = desktop->windowRect(handleOf(*window));
    EXPECT_NEAR(rect.left, frame.left(), tolerance);
    EXPECT_NEAR(rect.top, frame.top(), tolerance);
    // The right edge is exclusive: a frame at 120 and 200 wide ends at 320, where QRect::right()
    // gives 319.
    EXPECT_NEAR(rect.right, frame.left() + frame.width(), tolerance);
    EXPECT_NEAR(rect.bottom, frame.top() + frame.height(), tolerance);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const ScreenRect root = desktop->windowRect(desktop->desktopWindow());
    EXPECT_EQ(desktop->desktopWindow(), rootWindow());
    EXPECT_EQ(root.left, 0);
    EXPECT_EQ(root.top, 0);
    // The root window spans all monitors, so this holds on a single-screen desktop.
    EXPECT_EQ(root.right, screen.width());
    EXPECT_EQ(root.bottom, screen.height());
}

TEST_F(X11DesktopTest, SetPointerPosIsInLogicalPixels) {
    for (QPoint p : {QPoint(10, 20), QPoint(300, 200)}) {
        // At a scale of 2, x = 300 must become 600 physical pixels; passed on unscaled it would
        // read back as 150.
        desktop->setPointerPos(p.x(), p.y());
        const QPoint got = QCursor::pos();
        EXPECT_NEAR(got.x(), p.x(), tolerance);
        EXPECT_NEAR(got.y(), p.y(), tolerance);
    }
}

TEST_F(X11DesktopTest, SetTopmostAddsAndRemovesTheAboveState) {
    auto window = showWindow("topmost", {50, 50});
    const WindowHandle w = handleOf(*window);
    ASSERT_FALSE(windowStates(w).contains("_NET_WM_STATE_ABOVE"));
    desktop->setTopmost(w, true);
    // Seen to arrive before it is removed, or the wait for its absence could pass too early.
    EXPECT_TRUE(waitForState(w, "_NET_WM_STATE_ABOVE", true));
    desktop->setTopmost(w, false);
    EXPECT_TRUE(waitForState(w, "_NET_WM_STATE_ABOVE", false));
}

TEST_F(X11DesktopTest, KeyboardWindowsStayOutOfTaskbarAndPager) {
    const Qt::WindowFlags keyboardFlags = Qt::Tool | Qt::FramelessWindowHint |
                                          Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    // Prepared before it is shown, as the keyboard does, and after.
    auto before = std::make_unique<QWidget>(nullptr, keyboardFlags);
    before->setWindowTitle("prepared before");
    // winId() creates the native window while it is still hidden, and the states must survive
    // show().
    desktop->prepareKeyboardWindow(before->winId(), false);
    before->setGeometry(50, 50, 200, 100);
    before->show();
    ASSERT_NE(findWindowByTitle("prepared before", kWaitMs), 0u);
    auto after = showWindow("prepared after", {400, 300});
    desktop->prepareKeyboardWindow(handleOf(*after), true);

    for (QWidget* w : {before.get(), after.get()}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        EXPECT_TRUE(waitForState(handleOf(*w), "_NET_WM_STATE_SKIP_TASKBAR", true));
        EXPECT_TRUE(waitForState(handleOf(*w), "_NET_WM_STATE_SKIP_PAGER", true));
    }
    // Qt's own state for the stay-on-top flag is kept.
    EXPECT_TRUE(waitForState(handleOf(*before), "_NET_WM_STATE_ABOVE", true));
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before the tests run, because the fixture reads the primary screen.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
