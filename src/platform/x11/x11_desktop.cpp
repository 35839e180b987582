// The X11 desktop: EWMH requests to the window manager over a Display connection of our own.
// Xlib stays inside this file; its macros clash with Qt's names.

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/shared/x11_fallback.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
// clang-format on

namespace qelvan {

namespace {

// Xlib reports protocol errors through one process-wide handler. While a trap is active, errors
// on its display are recorded instead of ending the process; errors on other displays go to
// the handler that was installed before.
class ErrorTrap {
  public:
    explicit ErrorTrap(Display* dpy) : lock_(mutex()), dpy_(dpy) {
        XSync(dpy_, False);
        trapped() = dpy_;
        failedFlag() = false;
        previous() = XSetErrorHandler(&ErrorTrap::handle);
    }
    ~ErrorTrap() {
        XSync(dpy_, False);
        XSetErrorHandler(previous());
        trapped() = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Whether any request since the trap was set failed (syncs first).
    bool anyFailed() {
        XSync(dpy_, False);
        return failedFlag();
    }

  private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static Display*& trapped() {
        static Display* d = nullptr;
        return d;
    }
    static bool& failedFlag() {
        static bool f = false;
        return f;
    }
    using Handler = int (*)(Display*, XErrorEvent*);
    static Handler& previous() {
        static Handler h = nullptr;
        return h;
    }
    static int handle(Display* dpy, XErrorEvent* event) {
        if (dpy == trapped()) {
            failedFlag() = true;
            return 0;
        }
        return previous() ? previous()(dpy, event) : 0;
    }

    std::lock_guard<std::mutex> lock_;
    Display* dpy_;
};

// Terminals pass Ctrl+V to their program as a character; each pastes with keys of its own:
// xterm and rxvt the primary selection with Shift+Insert, the others the clipboard with
// Ctrl+Shift+V. Found by the window's class or instance name (WM_CLASS), any case.
struct TerminalPaste {
    const char* windowClass;
    const char* keys;
};
constexpr TerminalPaste kTerminalPastes[] = {
    {"XTerm", "+{INSERT}"},   {"UXTerm", "+{INSERT}"},   {"URxvt", "+{INSERT}"},
    {"Rxvt", "+{INSERT}"},    {"Gnome-terminal", "^+v"}, {"kgx", "^+v"},
    {"Ptyxis", "^+v"},        {"konsole", "^+v"},        {"Xfce4-terminal", "^+v"},
    {"Mate-terminal", "^+v"}, {"Lxterminal", "^+v"},     {"qterminal", "^+v"},
    {"Tilix", "^+v"},         {"Terminator", "^+v"},     {"kitty", "^+v"},
    {"Alacritty", "^+v"},     {"foot", "^+v"},           {"org.wezfurlong.wezterm", "^+v"},
    {"st-256color", "^+v"},   {"Terminology", "^+v"},
};

double devicePixelRatio() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return 1.0;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

class X11Desktop : public Desktop {
  public:
    X11Desktop() : dpy_(XOpenDisplay(nullptr)) {
        if (!dpy_) return;
        root_ = DefaultRootWindow(dpy_);
        netActiveWindow_ = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
        netWmState_ = XInternAtom(dpy_, "_NET_WM_STATE", False);
        netWmStateAbove_ = XInternAtom(dpy_, "_NET_WM_STATE_ABOVE", False);
        netWmStateSkipTaskbar_ = XInternAtom(dpy_, "_NET_WM_STATE_SKIP_TASKBAR", False);
        netWmStateSkipPager_ = XInternAtom(dpy_, "_NET_WM_STATE_SKIP_PAGER", False);
    }
    ~X11Desktop() override {
        releaseSwitchKey();
        if (keyDpy_) XCloseDisplay(keyDpy_);
        if (dpy_) XCloseDisplay(dpy_);
    }
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    WindowHandle foregroundWindow() override {
        if (!dpy_) return 0;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        WindowHandle result = 0;
        if (XGetWindowProperty(dpy_, root_, netActiveWindow_, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            if (type == XA_WINDOW && format == 32 && count == 1)
                result = *reinterpret_cast<unsigned long*>(data);
            XFree(data);
        }
        // A window no window manager manages is no application: mutter 48 names a 1x1
        // override-redirect window of its own while a native Wayland window has the focus.
        if (result != 0 && isUnmanaged(result)) return 0;
        return result;
    }

    WindowHandle desktopWindow() override { return dpy_ ? root_ : 0; }

    void activate(WindowHandle handle) override {
        if (!dpy_ || handle == 0 || handle == root_) return;
        Window window = handle;
        XWindowAttributes attributes;
        {
            ErrorTrap trap(dpy_);
            if (!XGetWindowAttributes(dpy_, window, &attributes) || trap.anyFailed()) return;
        }
        if (focusIsWithin(window) && foregroundWindow() == handle) return;

        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = netActiveWindow_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // source: a pager, as the user's own request
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = 0;
        XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(dpy_);

        // Done when the focus is there; the window manager then announces the new active
        // window a moment later, worth a short wait so that foregroundWindow() agrees.
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(100);
        std::optional<Clock::time_point> focusedAt;
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!focusedAt && focusIsWithin(window)) focusedAt = Clock::now();
            if (focusedAt && (foregroundWindow() == handle ||
                              Clock::now() - *focusedAt > std::chrono::milliseconds(20)))
                return;
        }
        if (focusedAt) return;
        // No window manager answered: set the focus ourselves when the window can take it.
        ErrorTrap trap(dpy_);
        if (XGetWindowAttributes(dpy_, window, &attributes) && attributes.map_state == IsViewable) {
            XRaiseWindow(dpy_, window);
            XSetInputFocus(dpy_, window, RevertToParent, CurrentTime);
        }
    }

    ScreenRect windowRect(WindowHandle handle) override {
        if (!dpy_ || handle == 0) return {};
        Window window = handle;
        int x = 0, y = 0;
        unsigned width = 0, height = 0;
        {
            ErrorTrap trap(dpy_);
            // The outer rectangle is the window manager's frame: the root's child holding it.
            Window outer = window;
            while (outer != root_) {
                Window rootReturn = 0, parent = 0;
                Window* children = nullptr;
                unsigned count = 0;
                if (!XQueryTree(dpy_, outer, &rootReturn, &parent, &children, &count)) return {};
                if (children) XFree(children);
                if (parent == root_ || parent == 0) break;
                outer = parent;
            }
            Window rootReturn = 0;
            unsigned border = 0, depth = 0;
            if (!XGetGeometry(dpy_, outer, &rootReturn, &x, &y, &width, &height, &border, &depth))
                return {};
            if (trap.anyFailed()) return {};
            if (outer != root_) {
                width += 2 * border;
                height += 2 * border;
            } else {
                x = y = 0;
            }
        }
        const double ratio = devicePixelRatio();
        auto logical = [ratio](int v) { return static_cast<int>(std::lround(v / ratio)); };
        return ScreenRect{logical(x), logical(y), logical(x + static_cast<int>(width)),
                          logical(y + static_cast<int>(height))};
    }

    // The toolkit's screens are X's monitors (RandR, XWayland's outputs), each with the work
    // area the window manager leaves, in the toolkit's own coordinates.
    std::vector<Monitor> monitors() override {
        std::vector<Monitor> list;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return list;
        const QScreen* primary = QGuiApplication::primaryScreen();
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect a = screen->availableGeometry();
            list.push_back(
                {ScreenRect{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()},
                 screen == primary});
        }
        return list;
    }

    QString pasteKeys(WindowHandle window) override {
        if (dpy_ && window != 0) {
            ErrorTrap trap(dpy_);
            XClassHint hint{};
            if (XGetClassHint(dpy_, window, &hint)) {
                const QString name = QString::fromLocal8Bit(hint.res_name ? hint.res_name : "");
                const QString windowClass =
                    QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
                if (hint.res_name) XFree(hint.res_name);
                if (hint.res_class) XFree(hint.res_class);
                for (const TerminalPaste& terminal : kTerminalPastes) {
                    const QString known = QString::fromLatin1(terminal.windowClass);
                    if (known.compare(windowClass, Qt::CaseInsensitive) == 0 ||
                        known.compare(name, Qt::CaseInsensitive) == 0)
                        return QString::fromLatin1(terminal.keys);
                }
            }
        }
        return Desktop::pasteKeys(window);
    }

    void setPointerPos(int x, int y) override {
        if (!dpy_) return;
        const double ratio = devicePixelRatio();
        XWarpPointer(dpy_, 0, root_, 0, 0, 0, 0, static_cast<int>(std::lround(x * ratio)),
                     static_cast<int>(std::lround(y * ratio)));
        XSync(dpy_, False);
    }

    void setTopmost(WindowHandle window, bool on) override {
        changeState(window, on, netWmStateAbove_, 0);
    }

    void setInTaskbar(WindowHandle window, bool on) override {
        changeState(window, !on, netWmStateSkipTaskbar_, netWmStateSkipPager_);
    }

    std::optional<int> keyRepeatDelayMs() override {
        if (!dpy_) return std::nullopt;
        unsigned delay = 0, interval = 0;
        if (!XkbGetAutoRepeatRate(dpy_, XkbUseCoreKbd, &delay, &interval) || delay == 0)
            return std::nullopt;
        return static_cast<int>(delay);
    }

    void prepareKeyboardWindow(WindowHandle window, bool takesFocus) override {
        (void)takesFocus;  // Qt's WindowDoesNotAcceptFocus already sets the input hint
        changeState(window, true, netWmStateSkipTaskbar_, netWmStateSkipPager_);
    }

    // A passive grab of the key on the root window, any modifiers, over a connection of its
    // own: its presses come to us whatever window has the focus, and to no one else.
    SwitchKey takeSwitchKey(const QString& name, std::function<void()> pressed) override {
        releaseSwitchKey();
        if (!keyDpy_) keyDpy_ = XOpenDisplay(nullptr);
        if (!keyDpy_) return SwitchKey::NotOffered;
        const KeySym sym = XStringToKeysym(name.toLatin1().constData());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(keyDpy_, sym);
        if (code == 0) return SwitchKey::UnknownKey;
        const Window root = DefaultRootWindow(keyDpy_);
        {
            ErrorTrap trap(keyDpy_);
            XGrabKey(keyDpy_, code, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
            if (trap.anyFailed()) return SwitchKey::InUse;  // another client grabbed it
        }
        // A held key then repeats as presses alone, which count once.
        Bool detectable = False;
        XkbSetDetectableAutoRepeat(keyDpy_, True, &detectable);
        switchCode_ = code;
        switchDown_ = false;
        switchPressed_ = std::move(pressed);
        keyNotifier_ =
            std::make_unique<QSocketNotifier>(ConnectionNumber(keyDpy_), QSocketNotifier::Read);
        QObject::connect(keyNotifier_.get(), &QSocketNotifier::activated,
                         [this] { readSwitchKey(); });
        readSwitchKey();  // what the requests above have already read in
        return SwitchKey::Taken;
    }

    void releaseSwitchKey() override {
        if (!keyDpy_ || switchCode_ == 0) return;
        keyNotifier_.reset();
        XUngrabKey(keyDpy_, switchCode_, AnyModifier, DefaultRootWindow(keyDpy_));
        XFlush(keyDpy_);
        switchCode_ = 0;
        switchPressed_ = nullptr;
    }

  private:
    // Asked once a window: the pointer reaching a key asks for the active window each time,
    // and it changes far less often.
    bool isUnmanaged(Window window) {
        if (window != checkedWindow_) {
            ErrorTrap trap(dpy_);
            XWindowAttributes attributes;
            checkedUnmanaged_ = XGetWindowAttributes(dpy_, window, &attributes) &&
                                !trap.anyFailed() && attributes.override_redirect;
            checkedWindow_ = window;
        }
        return checkedUnmanaged_;
    }

    void readSwitchKey() {
        while (keyDpy_ && XPending(keyDpy_)) {
            XEvent event;
            XNextEvent(keyDpy_, &event);
            if (event.type != KeyPress && event.type != KeyRelease) continue;
            if (event.xkey.keycode != switchCode_) continue;
            const bool down = event.type == KeyPress;
            const bool pressedNow = down && !switchDown_;
            switchDown_ = down;
            if (pressedNow && switchPressed_) switchPressed_();
        }
    }

    // Whether the input focus is on the window or one of its descendants.
    bool focusIsWithin(Window window) {
        Window focus = 0;
        int revert = 0;
        ErrorTrap trap(dpy_);
        XGetInputFocus(dpy_, &focus, &revert);
        while (focus != 0 && focus != PointerRoot && focus != root_) {
            if (focus == window) return true;
            Window rootReturn = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(dpy_, focus, &rootReturn, &parent, &children, &count)) return false;
            if (children) XFree(children);
            focus = parent;
        }
        return false;
    }

    // Adds or removes up to two _NET_WM_STATE atoms: a request to the window manager for a
    // mapped window; for a window not mapped yet (the window manager ignores requests for
    // those), the property itself, which the window manager reads when the window is mapped.
    void changeState(WindowHandle handle, bool add, Atom first, Atom second) {
        if (!dpy_ || handle == 0 || handle == root_) return;
        Window window = handle;
        ErrorTrap trap(dpy_);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy_, window, &attributes) || trap.anyFailed()) return;
        if (attributes.map_state != IsUnmapped) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = netWmState_;
            event.xclient.format = 32;
            event.xclient.data.l[0] = add ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
            event.xclient.data.l[1] = static_cast<long>(first);
            event.xclient.data.l[2] = static_cast<long>(second);
            event.xclient.data.l[3] = 2;
            XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &event);
            return;
        }
        std::vector<Atom> atoms;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, window, netWmState_, 0, 1024, False, XA_ATOM, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            if (type == XA_ATOM && format == 32) {
                auto* list = reinterpret_cast<unsigned long*>(data);
                atoms.assign(list, list + count);
            }
            XFree(data);
        }
        for (Atom atom : {first, second}) {
            if (atom == 0) continue;
            std::erase(atoms, atom);
            if (add) atoms.push_back(atom);
        }
        XChangeProperty(dpy_, window, netWmState_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()),
                        static_cast<int>(atoms.size()));
    }

    Display* dpy_;
    Display* keyDpy_ = nullptr;  // the switch key's connection
    unsigned switchCode_ = 0;
    bool switchDown_ = false;
    std::function<void()> switchPressed_;
    std::unique_ptr<QSocketNotifier> keyNotifier_;
    Window root_ = 0;
    Window checkedWindow_ = 0;  // the last active window asked whether it is managed
    bool checkedUnmanaged_ = false;
    Atom netActiveWindow_ = 0;
    Atom netWmState_ = 0;
    Atom netWmStateAbove_ = 0;
    Atom netWmStateSkipTaskbar_ = 0;
    Atom netWmStateSkipPager_ = 0;
};

}  // namespace

void makeWindowUnmanaged(WindowHandle window) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy || window == 0) {
        if (dpy) XCloseDisplay(dpy);
        return;
    }
    {
        ErrorTrap trap(dpy);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        XChangeWindowAttributes(dpy, window, CWOverrideRedirect, &attributes);
    }
    XCloseDisplay(dpy);
}

void raiseWindows(const std::vector<WindowHandle>& windows) {
    static Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    ErrorTrap trap(dpy);
    for (WindowHandle window : windows) XRaiseWindow(dpy, window);
}

bool pointerRootPosition(int* x, int* y) {
    static Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    Window root = 0, child = 0;
    int winX = 0, winY = 0;
    unsigned mask = 0;
    return XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, x, y, &winX, &winY, &mask);
}

std::unique_ptr<Desktop> createX11Desktop() {
    return std::make_unique<X11Desktop>();
}

}  // namespace qelvan
