// Which desktop backend runs, chosen when the program starts: in a Wayland session whose
// compositor offers virtual keyboards and the list of toplevels, the Wayland backend; in any
// other Wayland session the X11 backend, which reaches only the X11 applications there, and a
// notice saying so; outside Wayland the X11 backend. QELVAN_DESKTOP=x11 forces X11.

#include <QByteArray>
#include <QtGlobal>

#include "platform/platform.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_session.h"
#include "platform/x11/x11_backend.h"

namespace qelvan {

namespace {

bool inWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
}

bool x11Forced() {
    return qEnvironmentVariable("QELVAN_DESKTOP")
               .compare(QLatin1String("x11"), Qt::CaseInsensitive) == 0;
}

// The session when the Wayland backend can type there, else null.
std::shared_ptr<wayland::WaylandSession> typingSession() {
    if (!inWaylandSession() || x11Forced()) return nullptr;
    auto session = wayland::WaylandSession::shared();
    return session && session->canType() ? session : nullptr;
}

// An X11 desktop in a Wayland session that lets it reach only X11 applications.
class LimitedDesktop : public Desktop {
  public:
    LimitedDesktop(std::unique_ptr<Desktop> x11, QString notice)
        : x11_(std::move(x11)), notice_(std::move(notice)) {}
    WindowHandle foregroundWindow() override { return x11_->foregroundWindow(); }
    WindowHandle desktopWindow() override { return x11_->desktopWindow(); }
    void activate(WindowHandle window) override { x11_->activate(window); }
    ScreenRect windowRect(WindowHandle window) override { return x11_->windowRect(window); }
    void setPointerPos(int x, int y) override { x11_->setPointerPos(x, y); }
    void setTopmost(WindowHandle window, bool on) override { x11_->setTopmost(window, on); }
    void prepareKeyboardWindow(WindowHandle window, bool takesFocus) override {
        x11_->prepareKeyboardWindow(window, takesFocus);
    }
    QString userNotice() override { return notice_; }

  private:
    std::unique_ptr<Desktop> x11_;
    QString notice_;
};

const char kLimitedNotice[] =
    "在這個桌面上，Qelvan 只能輸入到 X11 應用程式。"
    "若要在所有應用程式中輸入，請登出並選擇 X11 工作階段（例如「GNOME on Xorg」）。\n\n"
    "On this desktop Qelvan reaches only X11 applications; choose an X11 session such as "
    "\"GNOME on Xorg\" for full typing.";

}  // namespace

void chooseToolkitPlatform() {
    // The keyboard's windows must place themselves, stay on top and follow a drag: as X11
    // windows under XWayland they can, as Qt 6.4 Wayland windows they cannot.
    if (inWaylandSession() && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

std::unique_ptr<Desktop> createSystemDesktop() {
    auto x11 = createX11Desktop();
    if (auto session = typingSession())
        return wayland::createWaylandDesktop(std::move(session), std::move(x11));
    if (!inWaylandSession() || x11Forced()) return x11;
    auto session = wayland::WaylandSession::shared();
    const std::string missing = session ? session->missingGlobals() : "a connection";
    qWarning("qelvan: this Wayland compositor lacks %s; typing reaches only X11 applications",
             missing.c_str());
    return std::make_unique<LimitedDesktop>(std::move(x11), QString::fromUtf8(kLimitedNotice));
}

std::unique_ptr<KeystrokeSender> createSystemKeystrokeSender() {
    if (auto session = typingSession())
        return wayland::createWaylandKeystrokeSender(std::move(session));
    return createX11KeystrokeSender();
}

}  // namespace qelvan
