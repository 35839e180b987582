// The desktop of GNOME and KDE Plasma on Wayland. The compositor tells X11 clients nothing
// about native windows: the X11 active window is none while one of them is in front. That
// none stands for "the native application in front" here (a handle of its own, which
// activating changes nothing for: a click on the keyboard's unmanaged windows leaves the
// focus with that application). The keyboard's windows are made override-redirect, as on
// wlroots: the compositor then never gives them the focus, draws them above the others and
// leaves them where the keyboard puts them. A client cannot move the pointer there.

#include <QString>

#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
#include "platform/x11/x11_backend.h"

namespace qelvan::ibus {

namespace {

// Above every X11 window id (29 bits) and apart from the wlroots backend's toplevel tag.
constexpr WindowHandle kNativeApplication = WindowHandle(1) << 41;

class IbusDesktop : public Desktop {
  public:
    IbusDesktop(std::shared_ptr<IbusRoute> route, std::unique_ptr<Desktop> x11)
        : route_(std::move(route)), x11_(std::move(x11)) {}

    WindowHandle foregroundWindow() override {
        const WindowHandle x = x11_->foregroundWindow();
        return x ? x : kNativeApplication;
    }
    WindowHandle desktopWindow() override { return x11_->desktopWindow(); }
    QString pasteKeys(WindowHandle window) override { return x11_->pasteKeys(window); }
    void activate(WindowHandle window) override {
        if (window != kNativeApplication) x11_->activate(window);
    }
    ScreenRect windowRect(WindowHandle window) override {
        return window == kNativeApplication ? ScreenRect{} : x11_->windowRect(window);
    }
    // XWayland moves only its own idea of the pointer (measured on GNOME 43 and KWin 5.27: the
    // screen's pointer stays), and a click before the next movement would then land where the
    // pointer was put, not where the user sees it: the pointer stays where it is.
    void setPointerPos(int x, int y) override {
        (void)x;
        (void)y;
    }
    void setTopmost(WindowHandle window, bool on) override {
        if (window != kNativeApplication) x11_->setTopmost(window, on);
    }
    std::optional<int> keyRepeatDelayMs() override { return x11_->keyRepeatDelayMs(); }
    void prepareKeyboardWindow(WindowHandle window, bool takesFocus) override {
        x11_->prepareKeyboardWindow(window, takesFocus);
        makeWindowUnmanaged(window);
    }
    void setNoticeHandler(std::function<void(const QString&)> handler) override {
        route_->onNotice = std::move(handler);
    }

  private:
    std::shared_ptr<IbusRoute> route_;
    std::unique_ptr<Desktop> x11_;
};

}  // namespace

std::unique_ptr<Desktop> createIbusDesktop(std::shared_ptr<IbusRoute> route,
                                           std::unique_ptr<Desktop> x11) {
    return std::make_unique<IbusDesktop>(std::move(route), std::move(x11));
}

}  // namespace qelvan::ibus
