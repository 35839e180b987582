// The Win32 desktop backend and keystroke sender on a real Windows desktop (Wine's, in CI): focus,
// window rectangles and the pointer in logical pixels, always-on-top, the keyboard windows'
// styles, and typing into a text field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <memory>

#include "platform/platform.h"
#include "platform/win32/win32_login_start.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// after windows.h
#include <shellapi.h>

using namespace qelvan;

namespace {

constexpr int kWaitMs = 5000;

HWND hwndOf(WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

WindowHandle handleOf(QWidget& widget) {
    return static_cast<WindowHandle>(widget.winId());
}

// A framed top-level window holding a line edit.
std::unique_ptr<QWidget> showWindow(const QString& title, QPoint pos,
                                    Qt::WindowFlags flags = Qt::Window) {
    auto widget = std::make_unique<QWidget>(nullptr, flags);
    widget->setWindowTitle(title);
    (new QLineEdit(widget.get()))->setGeometry(10, 10, 180, 30);
    widget->setGeometry(QRect(pos, QSize(200, 100)));
    widget->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get(), kWaitMs)) << title.toStdString();
    return widget;
}

bool waitForFocus(QWidget& widget) {
    return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == widget.windowHandle(); },
                           kWaitMs);
}

LONG_PTR exStyle(WindowHandle handle) {
    return GetWindowLongPtrW(hwndOf(handle), GWL_EXSTYLE);
}

// A left click where the pointer is now, as the user's own.
void clickHere() {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// Counts the mouse button releases a widget receives.
class ReleaseCounter : public QObject {
  public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) ++count;
        return false;
    }
};

class Win32DesktopTest : public ::testing::Test {
  protected:
    std::unique_ptr<Desktop> desktop = createSystemDesktop();
    std::unique_ptr<KeystrokeSender> sender = createSystemKeystrokeSender();
    // Rounding from physical to logical pixels may differ by one between Qt and the backend.
    int tolerance = QGuiApplication::primaryScreen()->devicePixelRatio() > 1 ? 1 : 0;
};

TEST_F(Win32DesktopTest, ActivateMovesTheFocusBetweenWindows) {
    auto first = showWindow("first", {50, 50});
    auto second = showWindow("second", {300, 200});
    for (QWidget* target : {first.get(), second.get(), first.get()}) {
        desktop->activate(handleOf(*target));
        EXPECT_EQ(desktop->foregroundWindow(), handleOf(*target));
        EXPECT_TRUE(waitForFocus(*target)) << target->windowTitle().toStdString();
    }
}

TEST_F(Win32DesktopTest, ActivatingNothingOrAClosedWindowChangesNothing) {
    auto kept = showWindow("kept", {50, 50});
    auto gone = showWindow("gone", {300, 200});
    const WindowHandle goneHandle = handleOf(*gone);
    desktop->activate(handleOf(*kept));
    ASSERT_TRUE(waitForFocus(*kept));
    gone.reset();  // destroys the native window
    QTest::qWait(50);
    ASSERT_FALSE(IsWindow(hwndOf(goneHandle)));
    for (WindowHandle w : {WindowHandle(0), goneHandle, desktop->desktopWindow()}) {
        desktop->activate(w);
        EXPECT_EQ(desktop->foregroundWindow(), handleOf(*kept));
    }
    const ScreenRect none = desktop->windowRect(goneHandle);
    EXPECT_EQ(none.right - none.left, 0);
    desktop->setTopmost(goneHandle, true);
    desktop->prepareKeyboardWindow(goneHandle, false);
}

TEST_F(Win32DesktopTest, WindowRectIsTheWholeWindowInLogicalPixels) {
    // A frameless window, as the keyboard's are, is exactly its client area.
    auto frameless = showWindow("frameless", {120, 80}, Qt::Tool | Qt::FramelessWindowHint);
    const ScreenRect rect = desktop->windowRect(handleOf(*frameless));
    EXPECT_NEAR(rect.left, 120, tolerance);
    EXPECT_NEAR(rect.top, 80, tolerance);
    EXPECT_NEAR(rect.right, 320, tolerance);
    EXPECT_NEAR(rect.bottom, 180, tolerance);

    // A framed one takes in at least the frame Qt sees (Windows adds invisible resize borders).
    auto framed = showWindow("framed", {300, 200});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return framed->frameGeometry() != framed->geometry(); }, kWaitMs));
    const QRect frame = framed->frameGeometry();
    const ScreenRect outer = desktop->windowRect(handleOf(*framed));
    EXPECT_LE(outer.left, frame.left() + tolerance);
    EXPECT_LE(outer.top, frame.top() + tolerance);
    EXPECT_GE(outer.right, frame.left() + frame.width() - tolerance);
    EXPECT_GE(outer.bottom, frame.top() + frame.height() - tolerance);
    EXPECT_LT(outer.right - outer.left, frame.width() + 20);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const ScreenRect root = desktop->windowRect(desktop->desktopWindow());
    EXPECT_EQ(root.left, 0);
    EXPECT_EQ(root.top, 0);
    EXPECT_EQ(root.right, screen.width());
    EXPECT_EQ(root.bottom, screen.height());
}

TEST_F(Win32DesktopTest, MonitorsAreTheWorkAreasOfTheScreensWithOnePrimary) {
    const std::vector<Monitor> monitors = desktop->monitors();
    ASSERT_EQ(monitors.size(), std::size_t(QGuiApplication::screens().size()));
    int primaries = 0;
    for (const Monitor& m : monitors) {
        if (!m.primary) continue;
        ++primaries;
        // The taskbar's strip is left out, as Qt leaves it out of the screen's usable area.
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_NEAR(m.area.left, work.left(), tolerance);
        EXPECT_NEAR(m.area.top, work.top(), tolerance);
        EXPECT_NEAR(m.area.right, work.left() + work.width(), tolerance);
        EXPECT_NEAR(m.area.bottom, work.top() + work.height(), tolerance);
    }
    EXPECT_EQ(primaries, 1);
}

TEST_F(Win32DesktopTest, SetPointerPosIsInLogicalPixels) {
    for (QPoint p : {QPoint(10, 20), QPoint(300, 200)}) {
        desktop->setPointerPos(p.x(), p.y());
        const QPoint got = QCursor::pos();
        EXPECT_NEAR(got.x(), p.x(), tolerance);
        EXPECT_NEAR(got.y(), p.y(), tolerance);
    }
}

TEST_F(Win32DesktopTest, SetTopmostPutsTheWindowIntoAndOutOfTheTopmostBand) {
    auto window = showWindow("topmost", {50, 50});
    const WindowHandle w = handleOf(*window);
    ASSERT_FALSE(exStyle(w) & WS_EX_TOPMOST);
    desktop->setTopmost(w, true);
    EXPECT_TRUE(exStyle(w) & WS_EX_TOPMOST);
    desktop->setTopmost(w, false);
    EXPECT_FALSE(exStyle(w) & WS_EX_TOPMOST);
}

TEST_F(Win32DesktopTest, TheDirectWindowIsNotActivatedByAClick) {
    const Qt::WindowFlags keyboardFlags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    auto target = showWindow("target", {50, 300});
    desktop->activate(handleOf(*target));
    ASSERT_TRUE(waitForFocus(*target));

    // Prepared after the native window exists and before it is shown, as the keyboard does.
    QWidget direct(nullptr, keyboardFlags | Qt::WindowDoesNotAcceptFocus);
    direct.setAttribute(Qt::WA_ShowWithoutActivating);
    direct.setGeometry(50, 50, 200, 100);
    desktop->prepareKeyboardWindow(handleOf(direct), false);
    QWidget board(nullptr, keyboardFlags);
    board.setAttribute(Qt::WA_ShowWithoutActivating);
    board.setGeometry(300, 50, 200, 100);
    desktop->prepareKeyboardWindow(handleOf(board), true);
    direct.show();
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&direct, kWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board, kWaitMs));

    EXPECT_TRUE(exStyle(handleOf(direct)) & WS_EX_NOACTIVATE);
    EXPECT_FALSE(exStyle(handleOf(board)) & WS_EX_NOACTIVATE);
    for (QWidget* w : {&direct, &board}) {
        EXPECT_TRUE(exStyle(handleOf(*w)) & WS_EX_TOOLWINDOW);  // no taskbar button
        EXPECT_TRUE(exStyle(handleOf(*w)) & WS_EX_TOPMOST);
    }

    // A click on the direct window leaves the target in front; one on the board takes it.
    const QPoint inDirect = direct.geometry().center();
    desktop->setPointerPos(inDirect.x(), inDirect.y());
    ReleaseCounter releases;
    direct.installEventFilter(&releases);
    clickHere();
    // Windows decides on the activation before it delivers the button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return releases.count > 0; }, kWaitMs));
    EXPECT_EQ(desktop->foregroundWindow(), handleOf(*target));
    const QPoint inBoard = board.geometry().center();
    desktop->setPointerPos(inBoard.x(), inBoard.y());
    clickHere();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return desktop->foregroundWindow() == handleOf(board); }, kWaitMs));
}

TEST_F(Win32DesktopTest, TypesCharactersEditKeysAndShortcuts) {
    QWidget window;
    window.setWindowTitle("typing");
    auto* edit = new QPlainTextEdit(&window);
    edit->setGeometry(5, 5, 390, 190);
    window.setGeometry(100, 100, 400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWaitMs));
    desktop->activate(handleOf(window));
    ASSERT_TRUE(waitForFocus(window));
    edit->setFocus();
    auto typed = [&](const QString& sequence, const QString& want) {
        ASSERT_TRUE(sender->send(sequence));
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit->toPlainText() == want; }, kWaitMs))
            << "after " << sequence.toStdString() << ": '" << edit->toPlainText().toStdString()
            << "', want '" << want.toStdString() << "'";
    };
    typed(QStringLiteral("中文&{+}{{}{}}"), QStringLiteral("中文&+{}"));
    // Beyond the Basic Multilingual Plane: U+20BB7, two UTF-16 units. On its own: Qt hands such
    // a pair to the widget at once, ahead of the keys before it that are still queued.
    const QString beyond = QString::fromUcs4(U"\U00020BB7");
    typed(beyond, QStringLiteral("中文&+{}") + beyond);
    typed(QStringLiteral("+a{LEFT}{LEFT}{BS}{DEL}{RIGHT}x"), QStringLiteral("中文&+{Ax"));
    typed(QStringLiteral("{TAB}b{ENTER}c"), QStringLiteral("中文&+{Ax\tb\nc"));
    typed(QStringLiteral("{LEFT}{UP}y"), QStringLiteral("y中文&+{Ax\tb\nc"));
    typed(QStringLiteral("{DOWN}{RIGHT}+{LEFT}+{LEFT}z"), QStringLiteral("y中文&+{Ax\tbz"));
    typed(QStringLiteral("^a{DEL}"), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("天下"));
    typed(QStringLiteral("^(v)^v"), QStringLiteral("天下天下"));
}

// The Run key's command line comes back, split as Windows splits it, as the same words; and
// the value goes with turning it off. A key of the test's own stands for the user's Run key.
TEST(Win32LoginStart, TheRunValueSplitsBackIntoTheSameWords) {
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\QelvanTest\\Run");
    Win32LoginStart entry(key);
    const QString program = QStringLiteral("C:\\Program Files\\Qelvan 1\\qelvan.exe");
    const QStringList arguments{
        QStringLiteral("--tables"), QStringLiteral("C:\\Users\\me\\粵拼 \"set\" \\"),
        QStringLiteral("a\\\\\"b"), QString(), QStringLiteral("--at-login")};
    EXPECT_FALSE(entry.isOn());
    ASSERT_TRUE(entry.turnOn(program, arguments)) << entry.problem().toStdString();
    EXPECT_TRUE(entry.isOn());

    const QString line =
        QSettings(key, QSettings::NativeFormat).value(QStringLiteral("Qelvan")).toString();
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(line.utf16()), &count);
    ASSERT_NE(words, nullptr);
    QStringList split;
    for (int i = 0; i < count; ++i) split << QString::fromWCharArray(words[i]);
    LocalFree(words);
    EXPECT_EQ(split, QStringList{program} + arguments) << line.toStdString();

    EXPECT_TRUE(entry.turnOff());
    EXPECT_FALSE(entry.isOn());
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
        .remove(QStringLiteral("QelvanTest"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
