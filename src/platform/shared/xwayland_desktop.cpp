// The compositor tells X11 clients nothing about native windows: the X11 active window is none
// while one of them is in front. That none stands for "the native application in front" here
// (a handle of its own, which activating changes nothing for: a click on the keyboard's
// unmanaged windows leaves the focus, and the input method's context, with that application).
// The keyboard's windows are made override-redirect, as on wlroots: the compositor then never
// gives them the focus, draws them above the others and leaves them where the keyboard puts
// them.

#include "platform/shared/xwayland_desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/shared/compositor_input.h"
#include "platform/shared/x11_fallback.h"

namespace qelvan {

namespace {

// Above every X11 window id (29 bits) and apart from the wlroots backend's toplevel tag.
constexpr WindowHandle kNativeApplication = WindowHandle(1) << 41;

class XwaylandDesktop : public Desktop {
  public:
    XwaylandDesktop(std::unique_ptr<Desktop> x11,
                    std::shared_ptr<compositor::CompositorInput> pointer, QString notice,
                    std::function<void(std::function<void(const QString&)>)> noticeHandler)
        : x11_(std::move(x11)),
          pointer_(std::move(pointer)),
          notice_(std::move(notice)),
          noticeHandler_(std::move(noticeHandler)) {}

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
        if (!pointer_ || !pointer_->usable()) return;
        int fromX = 0, fromY = 0;
        if (!pointerRootPosition(&fromX, &fromY)) return;
        const double ratio = devicePixelRatio();
        pointer_->movePointer(int(std::lround(x * ratio)), int(std::lround(y * ratio)), fromX,
                              fromY);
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
        if (noticeHandler_) noticeHandler_(std::move(handler));
    }

  private:
    static double devicePixelRatio() {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 1.0;
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->devicePixelRatio() : 1.0;
    }

    std::unique_ptr<Desktop> x11_;
    std::shared_ptr<compositor::CompositorInput> pointer_;
    QString notice_;
    std::function<void(std::function<void(const QString&)>)> noticeHandler_;
};

}  // namespace

std::unique_ptr<Desktop> createXwaylandDesktop(
    std::unique_ptr<Desktop> x11, std::shared_ptr<compositor::CompositorInput> pointer,
    QString notice, std::function<void(std::function<void(const QString&)>)> noticeHandler) {
    return std::make_unique<XwaylandDesktop>(std::move(x11), std::move(pointer), std::move(notice),
                                             std::move(noticeHandler));
}

}  // namespace qelvan
