// The Linux chooser: which route commits text, sends the edit keys, moves the pointer and
// tracks the application in front, picked once for the session from the route table
// (platform/route_table.h) with what runs and what is granted, and the parts made from that
// choice. QELVAN_DESKTOP=x11 forces X11. Each route knows only its own protocol; they meet
// here. Where the edit keys have no route to native applications the user hears so once (at the
// start where the reason is known then, else at the first key).

#include <QByteArray>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>
#include <optional>

#include "platform/compositor/compositor_route.h"
#include "platform/fcitx5/fcitx5_backend.h"
#include "platform/fcitx5/fcitx5_route.h"
#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
#include "platform/platform.h"
#include "platform/route_table.h"
#include "platform/shared/x11_fallback.h"
#include "platform/shared/xwayland_desktop.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_session.h"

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

// The compositor's route for keys and the pointer beside the input method's route, shared by the
// desktop and the keystroke sender made after it; null where there is none. *notice is what to tell
// the user when the keyboard starts, *keysNotice what to tell when a key finds no route (empty when
// the start's notice has said it).
std::shared_ptr<compositor::CompositorInput> compositorInput(QString* notice, QString* keysNotice,
                                                             routes::CompositorGrant* grant) {
    static std::weak_ptr<compositor::CompositorInput> current;
    static QString why;
    static routes::CompositorGrant lastGrant = routes::CompositorGrant::None;
    auto input = current.lock();
    if (!input) {
        why.clear();
        input = compositor::connectCompositorInput(&why, &lastGrant);
        current = input;
    }
    if (grant) *grant = lastGrant;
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

// The session's facts, asked in the table's order, and the parts found on the way.
struct Found {
    routes::SessionFacts facts;
    routes::RouteChoice choice{};
    std::shared_ptr<wayland::WaylandSession> session;
    std::shared_ptr<fcitx5::Fcitx5Route> fcitx5;
    std::shared_ptr<ibus::IbusRoute> ibus;
    QString ibusProblem;
    std::shared_ptr<compositor::CompositorInput> compositor;
    QString compositorNotice;  // the start's
    QString keysNotice;        // at a key that finds no route
};

routes::Ibus ibusFact(const std::shared_ptr<ibus::IbusRoute>& route, const QString& problem) {
    if (route) return routes::Ibus::Ready;
    if (problem.startsWith(QLatin1String("no IBus"))) return routes::Ibus::NotRunning;
    if (problem.startsWith(QLatin1String("the keyboard's IBus module")))
        return routes::Ibus::NoModule;
    return routes::Ibus::Unusable;
}

routes::Fcitx5 fcitx5Fact(fcitx5::Fcitx5State state) {
    switch (state) {
        case fcitx5::Fcitx5State::Ready:
            return routes::Fcitx5::Ready;
        case fcitx5::Fcitx5State::NoAddon:
            return routes::Fcitx5::NoAddon;
        case fcitx5::Fcitx5State::NotRunning:
            break;
    }
    return routes::Fcitx5::NotRunning;
}

// forStart: whether the caller is the desktop, which tells the compositor route's notice
// when the keyboard starts (a notice told once is used up by asking).
Found findRoutes(bool forStart) {
    Found found;
    routes::SessionFacts& facts = found.facts;
    facts.wayland = inWaylandSession();
    facts.x11Forced = x11Forced();
    if (!facts.wayland || facts.x11Forced) {
        found.choice = routes::chooseRoutes(facts);
        return found;
    }
    found.session = typingSession();
    facts.wlrootsTyping = found.session != nullptr;
    fcitx5::Fcitx5State state = fcitx5::Fcitx5State::NotRunning;
    found.fcitx5 = fcitx5Route(&state);
    facts.fcitx5 = fcitx5Fact(state);
    if (!facts.wlrootsTyping && facts.fcitx5 == routes::Fcitx5::NotRunning) {
        found.ibus = ibusRoute(&found.ibusProblem);
        facts.ibus = ibusFact(found.ibus, found.ibusProblem);
    }
    found.choice = routes::chooseRoutes(facts);
    if (routes::needsCompositor(found.choice)) {
        found.compositor =
            compositorInput(forStart ? &found.compositorNotice : nullptr,
                            forStart ? nullptr : &found.keysNotice, &facts.compositor);
        found.choice = routes::chooseRoutes(facts);
    }
    return found;
}

QString startNotice(const Found& found) {
    switch (found.choice.notice) {
        case routes::StartNotice::None:
            return {};
        case routes::StartNotice::CompositorRoute:
            return found.compositorNotice;
        case routes::StartNotice::NoFcitx5Addon:
            return QString::fromUtf8(kNoFcitx5AddonNotice);
        case routes::StartNotice::NoIbus:
            return QString::fromUtf8(kNoIbusNotice);
        case routes::StartNotice::NoIbusModule:
            return QString::fromUtf8(kNoModuleNotice);
        case routes::StartNotice::X11Only:
            return QString::fromUtf8(kLimitedNotice);
    }
    return {};
}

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
    const Found found = findRoutes(true);
    qInfo("qelvan: routes: %s", qPrintable(routes::describe(found.choice)));
    switch (found.choice.text) {
        case routes::TextRoute::XTest:
            return x11;
        case routes::TextRoute::VirtualKeyboard:
        case routes::TextRoute::Fcitx5BesideVirtualKeyboard:
            return wayland::createWaylandDesktop(found.session, std::move(x11));
        case routes::TextRoute::Fcitx5: {
            auto route = found.fcitx5;
            return createXwaylandDesktop(
                std::move(x11), found.compositor, startNotice(found),
                [route](auto handler) { route->onNotice = std::move(handler); });
        }
        case routes::TextRoute::Ibus: {
            auto route = found.ibus;
            return createXwaylandDesktop(
                std::move(x11), found.compositor, startNotice(found),
                [route](auto handler) { route->onNotice = std::move(handler); });
        }
        case routes::TextRoute::X11Only:
            break;
    }
    auto session = wayland::WaylandSession::shared();
    const std::string missing = session ? session->missingGlobals() : "a connection";
    qWarning(
        "qelvan: this Wayland compositor lacks %s, and %s; typing reaches only X11 "
        "applications",
        missing.c_str(),
        qPrintable(found.ibusProblem.isEmpty() ? QStringLiteral("fcitx5 is the input method")
                                               : found.ibusProblem));
    if (found.facts.fcitx5 == routes::Fcitx5::NoAddon)
        qWarning(
            "qelvan: fcitx5 runs without the keyboard's fcitx5 addon (not installed, or fcitx5 "
            "not restarted since)");
    return std::make_unique<LimitedDesktop>(std::move(x11), startNotice(found));
}

std::unique_ptr<KeystrokeSender> createSystemKeystrokeSender() {
    const Found found = findRoutes(false);
    switch (found.choice.text) {
        case routes::TextRoute::Fcitx5BesideVirtualKeyboard: {
            auto session = found.session;
            return fcitx5::createFcitx5BesideVirtualKeyboardSender(
                found.fcitx5, [session] { return wayland::createWaylandKeystrokeSender(session); });
        }
        case routes::TextRoute::VirtualKeyboard:
            return wayland::createWaylandKeystrokeSender(found.session);
        case routes::TextRoute::Fcitx5:
            return fcitx5::createFcitx5KeystrokeSender(found.fcitx5, found.compositor);
        case routes::TextRoute::Ibus:
            return ibus::createIbusKeystrokeSender(found.ibus, createX11KeystrokeSender(),
                                                   found.compositor, found.keysNotice);
        case routes::TextRoute::XTest:
        case routes::TextRoute::X11Only:
            break;
    }
    return createX11KeystrokeSender();
}

}  // namespace qelvan
