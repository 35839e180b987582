// The desktop of a Wayland session typed into through fcitx5. As on the IBus route, the
// compositor tells X11 clients nothing about native windows: the X11 active window is none
// while one of them is in front, and that none stands for "the native application in front"
// (a handle of its own, which activating changes nothing for). The keyboard's windows are
// made override-redirect: the compositor then never gives them the focus, and a click on them
// leaves the focus, and fcitx5's input context, with that application.

#include "platform/fcitx5/fcitx5_backend.h"
#include "platform/fcitx5/fcitx5_route.h"
#include "platform/x11/x11_backend.h"

namespace qelvan::fcitx5 {

namespace {

// Above every X11 window id (29 bits) and apart from the wlroots backend's toplevel tag.
constexpr WindowHandle kNativeApplication = WindowHandle(1) << 41;

class Fcitx5Desktop : public Desktop {
  public:
    Fcitx5Desktop(std::shared_ptr<Fcitx5Route> route, std::unique_ptr<Desktop> x11)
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
    std::vector<Monitor> monitors() override { return x11_->monitors(); }
    // XWayland moves only its own idea of the pointer, not the screen's.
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
    std::shared_ptr<Fcitx5Route> route_;
    std::unique_ptr<Desktop> x11_;
};

}  // namespace

std::unique_ptr<Desktop> createFcitx5Desktop(std::shared_ptr<Fcitx5Route> route,
                                             std::unique_ptr<Desktop> x11) {
    return std::make_unique<Fcitx5Desktop>(std::move(route), std::move(x11));
}

}  // namespace qelvan::fcitx5
