// Which desktop backend runs, chosen when the program starts: in a Wayland session whose
// compositor offers virtual keyboards and the list of toplevels, the Wayland backend (and
// where the user's fcitx5 runs with the keyboard's addon, fcitx5 for the fields it has through
// the compositor's input-method protocol, checked at each send); in any other Wayland session
// (GNOME, KDE Plasma) the fcitx5 route for native applications beside XTest for X11 ones when the
// user's fcitx5 runs with the keyboard's addon (fcitx5 is then the user's input method: KWin's, or
// GNOME's in place of ibus-daemon), else the IBus route, when the keyboard's IBus module is
// installed and the user's IBus daemon answers; failing that the X11 backend, which reaches only
// the X11 applications there, and a notice saying why (fcitx5 running without the addon first: that
// is the user's input method and its remedy); outside Wayland the X11 backend. QELVAN_DESKTOP=x11
// forces X11. Beside the IBus route, the edit keys and the pointer go through the compositor's own
// route where it has one: KWin's fake input where KWin grants it (else a notice on what grants it),
// mutter's remote desktop on GNOME (with a notice on the indicator GNOME shows for it). Nothing
// else takes keys there: without such a route they do not reach native applications, which
// the user hears once (at the start where the reason is known then, else at the first key).

#include <QByteArray>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>
#include <optional>

#include "platform/compositor/compositor_input.h"
#include "platform/fcitx5/fcitx5_backend.h"
#include "platform/fcitx5/fcitx5_route.h"
#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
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

// A route's notice, the first time only for the user: what it shows on the screen is no
// trouble to be told of at every start. Remembered by a file in the keyboard's configuration
// folder.
QString toldOnce(const QString& notice, const QString& name) {
    if (notice.isEmpty() || name.isEmpty()) return notice;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/qelvan");
    const QString marker = dir + QStringLiteral("/told-") + name;
    if (QFile::exists(marker)) return {};
    QDir().mkpath(dir);
    QFile file(marker);
    if (file.open(QIODevice::WriteOnly)) file.write("1\n");
    return notice;
}

// The compositor's route for keys and the pointer beside the IBus route, shared by the desktop
// and the keystroke sender made after it; null where there is none. *notice is what to tell the
// user when the keyboard starts, *keysNotice what to tell when a key finds no route (empty when
// the start's notice has said it).
std::shared_ptr<compositor::CompositorInput> compositorInput(QString* notice, QString* keysNotice) {
    static std::weak_ptr<compositor::CompositorInput> current;
    static QString why;
    auto input = current.lock();
    if (!input) {
        why.clear();
        input = compositor::connectCompositorInput(&why);
        current = input;
    }
    if (notice) *notice = input ? toldOnce(input->notice(), input->noticeName()) : why;
    if (keysNotice)
        *keysNotice = !input && !why.isEmpty() ? QString() : compositor::noKeyRouteNotice();
    return input;
}

// Whether the user's fcitx5 runs, and with the keyboard's addon: asked once, without ever
// starting fcitx5.
fcitx5::Fcitx5State fcitx5State() {
    static const fcitx5::Fcitx5State state = fcitx5::probeFcitx5(QDBusConnection::sessionBus());
    return state;
}

// The fcitx5 route of the process where the user's fcitx5 runs with the keyboard's addon, else
// null; *state tells which.
std::shared_ptr<fcitx5::Fcitx5Route> fcitx5Route(fcitx5::Fcitx5State* state) {
    static std::weak_ptr<fcitx5::Fcitx5Route> current;
    if (auto route = current.lock()) {
        if (state) *state = fcitx5::Fcitx5State::Ready;
        return route;
    }
    if (!inWaylandSession() || x11Forced()) return nullptr;
    if (state) *state = fcitx5State();
    if (fcitx5State() != fcitx5::Fcitx5State::Ready) return nullptr;
    auto route = std::make_shared<fcitx5::Fcitx5Route>(QDBusConnection::sessionBus());
    current = route;
    return route;
}

// The IBus route of the process, connected on first use; null (and why in *problem) where it
// cannot type. Not where fcitx5 runs: that is the user's input method, and its IBus frontend
// (which answers for IBus) takes no text from the panel extension.
std::shared_ptr<ibus::IbusRoute> ibusRoute(QString* problem) {
    static std::weak_ptr<ibus::IbusRoute> current;
    static QString lastProblem;
    if (auto route = current.lock()) return route;
    if (!inWaylandSession() || x11Forced() || typingSession()) return nullptr;
    if (fcitx5State() != fcitx5::Fcitx5State::NotRunning) {
        if (problem) *problem = QStringLiteral("fcitx5 is the input method");
        return nullptr;
    }
    auto route = ibus::IbusRoute::connect(&lastProblem);
    current = route;
    if (problem) *problem = lastProblem;
    return route;
}

// An X11 desktop in a Wayland session that lets it reach only X11 applications.
class LimitedDesktop : public Desktop {
  public:
    LimitedDesktop(std::unique_ptr<Desktop> x11, QString notice)
        : x11_(std::move(x11)), notice_(std::move(notice)) {}
    WindowHandle foregroundWindow() override { return x11_->foregroundWindow(); }
    WindowHandle desktopWindow() override { return x11_->desktopWindow(); }
    QString pasteKeys(WindowHandle window) override { return x11_->pasteKeys(window); }
    void activate(WindowHandle window) override { x11_->activate(window); }
    ScreenRect windowRect(WindowHandle window) override { return x11_->windowRect(window); }
    std::vector<Monitor> monitors() override { return x11_->monitors(); }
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

const char kNoIbusNotice[] =
    "在這個桌面上，Qelvan 經由 IBus 輸入到一般應用程式，但 IBus 沒有在執行，"
    "所以目前只能輸入到 X11 應用程式。請安裝並啟用 IBus（例如執行 im-config -n ibus "
    "後重新登入）。\n\n"
    "On this desktop Qelvan types into native applications through IBus, and IBus is not "
    "running, so for now it reaches only X11 applications. Install and enable IBus (for "
    "example run im-config -n ibus, then log in again).";

const char kNoModuleNotice[] =
    "沒有安裝 Qelvan 的 IBus 模組，所以目前只能輸入到 X11 應用程式。"
    "請安裝 qelvan-ibus 套件（或執行 cmake --install）。\n\n"
    "Qelvan's IBus module is not installed, so for now Qelvan reaches only X11 applications. "
    "Install the qelvan-ibus package (or run cmake --install).";

const char kNoFcitx5AddonNotice[] =
    "fcitx5 正在執行，但沒有 Qelvan 的 fcitx5 附加元件，所以目前只能輸入到 X11 應用程式。"
    "請安裝 Qelvan 套件（或執行 cmake --install），然後重新登入（KDE Plasma 上不要用 fcitx5 -r："
    "它啟動的 fcitx5 不是桌面的輸入法）。\n\n"
    "fcitx5 is running without Qelvan's fcitx5 addon, so for now Qelvan reaches only X11 "
    "applications. Install the Qelvan package (or run cmake --install), then log in again (not "
    "fcitx5 -r on KDE Plasma: the fcitx5 it starts is not the desktop's input method).";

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
    fcitx5::Fcitx5State fcitx5State = fcitx5::Fcitx5State::NotRunning;
    if (auto route = fcitx5Route(&fcitx5State))
        return fcitx5::createFcitx5Desktop(route, std::move(x11));
    QString problem;
    if (auto route = ibusRoute(&problem)) {
        QString notice;
        auto input = compositorInput(&notice, nullptr);
        return ibus::createIbusDesktop(route, std::move(x11), std::move(input), notice);
    }
    auto session = wayland::WaylandSession::shared();
    const std::string missing = session ? session->missingGlobals() : "a connection";
    qWarning(
        "qelvan: this Wayland compositor lacks %s, and %s; typing reaches only X11 "
        "applications",
        missing.c_str(), qPrintable(problem));
    if (fcitx5State == fcitx5::Fcitx5State::NoAddon)
        qWarning(
            "qelvan: fcitx5 runs without the keyboard's fcitx5 addon (not installed, or fcitx5 "
            "not restarted since)");
    const bool moduleMissing = problem.startsWith(QLatin1String("the keyboard's IBus module"));
    const char* notice = fcitx5State == fcitx5::Fcitx5State::NoAddon    ? kNoFcitx5AddonNotice
                         : problem.startsWith(QLatin1String("no IBus")) ? kNoIbusNotice
                         : moduleMissing                                ? kNoModuleNotice
                                                                        : kLimitedNotice;
    return std::make_unique<LimitedDesktop>(std::move(x11), QString::fromUtf8(notice));
}

std::unique_ptr<KeystrokeSender> createSystemKeystrokeSender() {
    if (auto session = typingSession()) {
        if (auto route = fcitx5Route(nullptr))
            return fcitx5::createFcitx5BesideVirtualKeyboardSender(
                route, [session] { return wayland::createWaylandKeystrokeSender(session); });
        return wayland::createWaylandKeystrokeSender(std::move(session));
    }
    if (auto route = fcitx5Route(nullptr)) return fcitx5::createFcitx5KeystrokeSender(route);
    if (auto route = ibusRoute(nullptr)) {
        QString keysNotice;
        auto input = compositorInput(nullptr, &keysNotice);
        return ibus::createIbusKeystrokeSender(route, createX11KeystrokeSender(), std::move(input),
                                               keysNotice);
    }
    return createX11KeystrokeSender();
}

}  // namespace qelvan
