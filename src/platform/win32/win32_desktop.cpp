// The Win32 desktop. Window handles are HWNDs; Win32 speaks physical pixels, converted here to and
// from Qt's logical ones. windows.h stays inside this file; its macros clash with Qt's names.

#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace qelvan {

namespace {

HWND toHwnd(WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

WindowHandle toHandle(HWND window) {
    return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

// How one screen maps logical to physical pixels. Qt keeps each screen's top-left corner at the
// same place in both and scales the rest by the screen's ratio.
struct ScreenScale {
    QPoint origin;
    double ratio = 1.0;

    QPoint toLogical(int x, int y) const {
        return QPoint(origin.x() + int(std::lround((x - origin.x()) / ratio)),
                      origin.y() + int(std::lround((y - origin.y()) / ratio)));
    }
    QPoint toPhysical(int x, int y) const {
        return QPoint(origin.x() + int(std::lround((x - origin.x()) * ratio)),
                      origin.y() + int(std::lround((y - origin.y()) * ratio)));
    }
};

ScreenScale scaleOf(const QScreen* screen) {
    if (!screen) return {};
    return ScreenScale{screen->geometry().topLeft(), screen->devicePixelRatio()};
}

bool haveScreens() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The scale of the screen holding a point given in physical pixels (the primary screen when
// none does).
ScreenScale scaleAtPhysical(QPoint p) {
    if (!haveScreens()) return {};
    for (const QScreen* screen : QGuiApplication::screens()) {
        const ScreenScale scale = scaleOf(screen);
        const QRect logical = screen->geometry();
        const QPoint corner =
            scale.toPhysical(logical.x() + logical.width(), logical.y() + logical.height());
        if (QRect(logical.topLeft(), corner - QPoint(1, 1)).contains(p)) return scale;
    }
    return scaleOf(QGuiApplication::primaryScreen());
}

// The scale of the screen holding a point given in logical pixels.
ScreenScale scaleAtLogical(QPoint p) {
    if (!haveScreens()) return {};
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().contains(p)) return scaleOf(screen);
    return scaleOf(QGuiApplication::primaryScreen());
}

// Adds a monitor's work area (without the taskbar), in the logical pixels of its own scale, to
// the list of monitors at data.
BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const RECT& m = info.rcMonitor;
    const RECT& w = info.rcWork;
    const ScreenScale scale =
        scaleAtPhysical(QPoint(int((m.left + m.right) / 2), int((m.top + m.bottom) / 2)));
    const QPoint topLeft = scale.toLogical(w.left, w.top);
    const QPoint bottomRight = scale.toLogical(w.right, w.bottom);
    reinterpret_cast<std::vector<Monitor>*>(data)->push_back(
        {ScreenRect{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()},
         (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

bool isLiveWindow(HWND window) {
    return window != nullptr && IsWindow(window);
}

// Whether the thread owning the window has made it active and given the focus to it or one of
// its children.
bool hasFocusWithin(HWND window) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!thread || !GetGUIThreadInfo(thread, &info)) return false;
    return info.hwndActive == window && info.hwndFocus != nullptr &&
           (info.hwndFocus == window || IsChild(window, info.hwndFocus));
}

// The virtual key of a key named as X names its keysyms: F1-F24, a letter or digit, and a few
// keys that applications seldom use; 0 for any other name.
UINT virtualKeyNamed(const QString& name) {
    if (name.size() >= 2 && name.size() <= 3 && name.startsWith(QLatin1Char('F'))) {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24) return UINT(VK_F1 + n - 1);
    }
    if (name.size() == 1) {
        const QChar c = name.front().toUpper();
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return UINT(c.unicode());  // the virtual keys of letters and digits are their codes
    }
    static const std::pair<const char*, UINT> kNamed[] = {
        {"Pause", VK_PAUSE},    {"Scroll_Lock", VK_SCROLL},
        {"Insert", VK_INSERT},  {"Home", VK_HOME},
        {"End", VK_END},        {"Prior", VK_PRIOR},
        {"Next", VK_NEXT},      {"Menu", VK_APPS},
        {"Print", VK_SNAPSHOT},
    };
    for (const auto& [keyName, vk] : kNamed)
        if (name == QLatin1String(keyName)) return vk;
    return 0;
}

constexpr int kSwitchHotKey = 1;
#ifndef MOD_NOREPEAT
#define MOD_NOREPEAT 0x4000  // Windows 7 and later; older SDK headers lack the name
#endif

// A message-only window receives the hot key: its window procedure runs whatever the toolkit's
// event loop filters.
LRESULT CALLBACK switchKeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY && wParam == kSwitchHotKey) {
        auto* pressed =
            reinterpret_cast<std::function<void()>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (pressed && *pressed) (*pressed)();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeSwitchKeyWindow(std::function<void()>* pressed) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = switchKeyProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"QelvanSwitchKey";
    RegisterClassW(&windowClass);  // fails harmlessly when already registered
    const HWND window = CreateWindowExW(0, L"QelvanSwitchKey", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, instance, nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pressed));
    return window;
}

class Win32Desktop : public Desktop {
  public:
    Win32Desktop() = default;
    ~Win32Desktop() override {
        releaseSwitchKey();
        if (switchKeyWindow_) DestroyWindow(switchKeyWindow_);
    }
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    // A system-wide hot key: Windows gives its presses to us and to no application; without
    // repeats while it is held.
    SwitchKey takeSwitchKey(const QString& name, std::function<void()> pressed) override {
        releaseSwitchKey();
        const UINT vk = virtualKeyNamed(name);
        if (vk == 0) return SwitchKey::UnknownKey;
        if (!switchKeyWindow_) switchKeyWindow_ = makeSwitchKeyWindow(&switchPressed_);
        if (!switchKeyWindow_) return SwitchKey::NotOffered;
        if (!RegisterHotKey(switchKeyWindow_, kSwitchHotKey, MOD_NOREPEAT, vk))
            return SwitchKey::InUse;
        switchPressed_ = std::move(pressed);
        switchKeyTaken_ = true;
        return SwitchKey::Taken;
    }

    void releaseSwitchKey() override {
        if (!switchKeyTaken_) return;
        UnregisterHotKey(switchKeyWindow_, kSwitchHotKey);
        switchKeyTaken_ = false;
        switchPressed_ = nullptr;
    }

    WindowHandle foregroundWindow() override { return toHandle(GetForegroundWindow()); }

    WindowHandle desktopWindow() override { return toHandle(GetDesktopWindow()); }

    void activate(WindowHandle handle) override {
        const HWND window = toHwnd(handle);
        if (!isLiveWindow(window) || window == GetDesktopWindow()) return;
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        if (GetForegroundWindow() != window && !SetForegroundWindow(window)) {
            // Windows lets a process take the foreground only while it has it or has just had
            // the user's input. Sharing the input state of the thread that has it lifts that.
            const DWORD own = GetCurrentThreadId();
            const HWND current = GetForegroundWindow();
            const DWORD other = current ? GetWindowThreadProcessId(current, nullptr) : 0;
            const bool attached = other != 0 && other != own && AttachThreadInput(own, other, TRUE);
            BringWindowToTop(window);
            SetForegroundWindow(window);
            if (attached) AttachThreadInput(own, other, FALSE);
        }
        // The window's own thread sets the focus when it handles the activation, a moment
        // later; keys sent before that would go astray.
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(100);
        while (GetForegroundWindow() == window && !hasFocusWithin(window) &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ScreenRect windowRect(WindowHandle handle) override {
        const HWND window = toHwnd(handle);
        RECT r{};
        if (!isLiveWindow(window) || !GetWindowRect(window, &r)) return {};
        const ScreenScale scale =
            scaleAtPhysical(QPoint(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2)));
        const QPoint topLeft = scale.toLogical(r.left, r.top);
        const QPoint bottomRight = scale.toLogical(r.right, r.bottom);
        return ScreenRect{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
    }

    std::vector<Monitor> monitors() override {
        std::vector<Monitor> list;
        EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&list));
        return list;
    }

    void setPointerPos(int x, int y) override {
        const QPoint p = scaleAtLogical(QPoint(x, y)).toPhysical(x, y);
        SetCursorPos(p.x(), p.y());
    }

    void setTopmost(WindowHandle handle, bool on) override {
        const HWND window = toHwnd(handle);
        if (!isLiveWindow(window) || window == GetDesktopWindow()) return;
        SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }

    void setInTaskbar(WindowHandle handle, bool on) override {
        const HWND window = toHwnd(handle);
        if (!isLiveWindow(window) || window == GetDesktopWindow()) return;
        LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
        style = on ? (style & ~LONG_PTR(WS_EX_TOOLWINDOW)) | WS_EX_APPWINDOW
                   : (style | WS_EX_TOOLWINDOW) & ~LONG_PTR(WS_EX_APPWINDOW);
        SetWindowLongPtrW(window, GWL_EXSTYLE, style);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

    std::optional<int> keyRepeatDelayMs() override {
        // 0 (about 250 ms) to 3 (about 1 s).
        int setting = 0;
        if (!SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &setting, 0)) return std::nullopt;
        return 250 * (setting + 1);
    }

    // Out of the taskbar, and for a window that must not take the focus, not activated by a
    // click either: Qt refuses the focus for such a window but lets Windows activate it.
    void prepareKeyboardWindow(WindowHandle handle, bool takesFocus) override {
        const HWND window = toHwnd(handle);
        if (!isLiveWindow(window) || window == GetDesktopWindow()) return;
        LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
        style = (style | WS_EX_TOOLWINDOW) & ~LONG_PTR(WS_EX_APPWINDOW);
        if (!takesFocus) style |= WS_EX_NOACTIVATE;
        SetWindowLongPtrW(window, GWL_EXSTYLE, style);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

  private:
    HWND switchKeyWindow_ = nullptr;
    bool switchKeyTaken_ = false;
    std::function<void()> switchPressed_;
};

}  // namespace

void chooseToolkitPlatform() {}
QString displayProblem() {
    return {};
}  // a Windows session always has its desktop

std::unique_ptr<Desktop> createSystemDesktop() {
    return std::make_unique<Win32Desktop>();
}

}  // namespace qelvan
