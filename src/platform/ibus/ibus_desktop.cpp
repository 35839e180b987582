// The desktop of GNOME and KDE Plasma on Wayland. The compositor tells X11 clients nothing
// about native windows: the X11 active window is none while one of them is in front. That
// none stands for "the native application in front" here (a handle of its own, which
// activating changes nothing for: a click on the keyboard's unmanaged windows leaves the
// focus with that application). The keyboard's windows are made override-redirect, as on
// wlroots: the compositor then never gives them the focus, draws them above the others and
// leaves them where the keyboard puts them. The pointer moves through the compositor's own
// route (KWin's fake input, mutter's remote desktop) where there is one.

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <cmath>

#include "platform/compositor/compositor_input.h"
#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
#include "platform/x11/x11_backend.h"

namespace qelvan::ibus {

namespace {

// Above every X11 window id (29 bits) and apart from the wlroots backend's toplevel tag.
constexpr WindowHandle kNativeApplication = WindowHandle(1) << 41;

class IbusDesktop : public Desktop {
  public:
    IbusDesktop(std::shared_ptr<IbusRoute> route, std::unique_ptr<Desktop> x11,
                std::shared_ptr<compositor::CompositorInput> input, QString notice)
        : route_(std::move(route)),
          x11_(std::move(x11)),
          input_(std::move(input)),
          notice_(std::move(notice)) {}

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
    // Only through the compositor: XWayland's warp moves only its own idea of the pointer
    // (measured on GNOME 43 and KWin 5.27: the screen's pointer stays), and a click before the
    // next movement would then land where the pointer was put, not where the user sees it.
    void setPointerPos(int x, int y) override {
        if (!input_ || !input_->usable()) return;
        int fromX = 0, fromY = 0;
        if (!pointerRootPosition(&fromX, &fromY)) return;
        const double ratio = devicePixelRatio();
        input_->movePointer(int(std::lround(x * ratio)), int(std::lround(y * ratio)), fromX, fromY);
    }
    void setTopmost(WindowHandle window, bool on) override {
        if (window != kNativeApplication) x11_->setTopmost(window, on);
    }
    std::optional<int> keyRepeatDelayMs() override { return x11_->keyRepeatDelayMs(); }
    void prepareKeyboardWindow(WindowHandle window, bool takesFocus) override {
        x11_->prepareKeyboardWindow(window, takesFocus);
        makeWindowUnmanaged(window);
    }
    QString userNotice() override { return notice_; }
    void setNoticeHandler(std::function<void(const QString&)> handler) override {
        route_->onNotice = std::move(handler);
    }

  private:
    static double devicePixelRatio() {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 1.0;
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->devicePixelRatio() : 1.0;
    }

    std::shared_ptr<IbusRoute> route_;
    std::unique_ptr<Desktop> x11_;
    std::shared_ptr<compositor::CompositorInput> input_;
    QString notice_;
};

}  // namespace

std::unique_ptr<Desktop> createIbusDesktop(std::shared_ptr<IbusRoute> route,
                                           std::unique_ptr<Desktop> x11,
                                           std::shared_ptr<compositor::CompositorInput> input,
                                           QString notice) {
    return std::make_unique<IbusDesktop>(std::move(route), std::move(x11), std::move(input),
                                         std::move(notice));
}

}  // namespace qelvan::ibus
