// The desktop of a wlroots compositor (sway and its kin). The keyboard's own windows are X11
// windows under XWayland, made override-redirect: the compositor then leaves them where the
// keyboard puts them, draws them above the other windows, moves them while dragged and never
// gives them the focus (a managed X11 window is centred and focused on sway; a Qt 6.4 Wayland
// window can neither place itself nor refuse the focus). Everything about them goes to the X11
// desktop. The other applications are the compositor's toplevels
// (zwlr_foreign_toplevel_manager_v1): the one in front is the activated one, and activating
// it gives it the keyboard focus back; handles of toplevels carry a tag bit that X11 window
// ids never have. The pointer moves through a virtual pointer where the compositor has one.

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/shared/x11_fallback.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_session.h"

namespace qelvan::wayland {

namespace {

constexpr auto kActivateTimeout = std::chrono::milliseconds(200);

bool isToplevel(WindowHandle handle) {
    return handle & WaylandSession::kToplevelTag;
}

double devicePixelRatio() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 1.0;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

class WaylandDesktop : public Desktop {
  public:
    WaylandDesktop(std::shared_ptr<WaylandSession> session, std::unique_ptr<Desktop> x11)
        : session_(std::move(session)), x11_(std::move(x11)) {
        // XWayland stacks an X11 window that the compositor activates above all others, the
        // keyboard's too, and then gives it the clicks meant for the keyboard: the keyboard's
        // windows go back on top each time.
        session_->onActivation = [this] {
            if (!own_.empty()) raiseWindows({own_.begin(), own_.end()});
        };
    }
    ~WaylandDesktop() override { session_->onActivation = nullptr; }

    WindowHandle foregroundWindow() override {
        session_->pump();
        const WindowHandle x = x11_->foregroundWindow();
        std::uint64_t active = session_->activatedToplevel();
        if (own_.contains(x)) {
            // One of the keyboard's windows has the focus: its toplevel is the activated one
            // (after a roundtrip, so that the compositor's news is read up to now).
            if (active && !ownToplevels_.contains(active)) {
                session_->roundtrip();
                active = session_->activatedToplevel();
            }
            if (active) ownToplevels_.insert(active);
            return x;
        }
        if (active && ownToplevels_.contains(active)) return lastOwn_;
        return active;
    }

    WindowHandle desktopWindow() override { return x11_->desktopWindow(); }

    void activate(WindowHandle window) override {
        if (window == 0) return;
        if (isToplevel(window)) {
            session_->activateToplevel(window, kActivateTimeout);
            return;
        }
        x11_->activate(window);
    }

    ScreenRect windowRect(WindowHandle window) override {
        // The compositor does not tell where other applications' windows are.
        if (isToplevel(window)) return {};
        return x11_->windowRect(window);
    }

    // XWayland's screens are the compositor's outputs.
    std::vector<Monitor> monitors() override { return x11_->monitors(); }

    void setPointerPos(int x, int y) override {
        if (!session_->hasVirtualPointer()) {
            x11_->setPointerPos(x, y);  // reaches X11 windows only
            return;
        }
        // XWayland's screen covers the output layout, in the same coordinates; the virtual
        // pointer's absolute motion spans that layout.
        const ScreenRect screen = x11_->windowRect(x11_->desktopWindow());
        const double ratio = devicePixelRatio();
        auto physical = [ratio](int v) { return std::lround(v * ratio); };
        const long width = physical(screen.right - screen.left);
        const long height = physical(screen.bottom - screen.top);
        if (width <= 0 || height <= 0) return;
        const long px = std::clamp(physical(x), 0L, width - 1);
        const long py = std::clamp(physical(y), 0L, height - 1);
        session_->movePointer(std::uint32_t(px), std::uint32_t(py), std::uint32_t(width),
                              std::uint32_t(height));
    }

    void setTopmost(WindowHandle window, bool on) override {
        if (!isToplevel(window)) x11_->setTopmost(window, on);
    }

    void prepareKeyboardWindow(WindowHandle window, bool takesFocus) override {
        own_.insert(window);
        lastOwn_ = window;
        x11_->prepareKeyboardWindow(window, takesFocus);
        // Unmanaged, the window is placed where the keyboard puts it and stays above the
        // others; and the compositor never gives it the focus, the composition board neither:
        // a surface of its own focused within the target's toplevel would keep the focus when
        // the target is activated again, and take the keys meant for the target.
        makeWindowUnmanaged(window);
    }

  private:
    std::shared_ptr<WaylandSession> session_;
    std::unique_ptr<Desktop> x11_;
    std::set<WindowHandle> own_;            // the keyboard's X11 windows
    std::set<std::uint64_t> ownToplevels_;  // and the toplevels the compositor made of them
    WindowHandle lastOwn_ = 0;
};

}  // namespace

std::unique_ptr<Desktop> createWaylandDesktop(std::shared_ptr<WaylandSession> session,
                                              std::unique_ptr<Desktop> x11) {
    return std::make_unique<WaylandDesktop>(std::move(session), std::move(x11));
}

}  // namespace qelvan::wayland
