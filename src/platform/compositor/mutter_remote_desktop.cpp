// mutter's remote desktop: CreateSession gives a session object, Start makes its virtual
// keyboard and pointer, Notify* calls type and move through them, and Stop ends it (mutter
// ends it too when our bus connection goes, so a killed keyboard leaves no session behind).
// Keys go as evdev codes (NotifyKeyboardKeycode): keysyms outside the keymap are dropped. The
// pointer moves relative to where it is (absolute motion needs a screen-cast stream), which
// mutter applies exactly, without acceleration. All calls are asynchronous and come back in
// Qt's event loop; what is asked while the session starts waits for it, in order.

#include "platform/compositor/mutter_remote_desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

namespace qelvan::compositor {

namespace {

const char kService[] = "org.gnome.Mutter.RemoteDesktop";
const char kPath[] = "/org/gnome/Mutter/RemoteDesktop";
const char kSessionInterface[] = "org.gnome.Mutter.RemoteDesktop.Session";
// How long a session outlives the last request: a user who is typing keeps it (no indicator
// coming and going at each key), one who stopped has the indicator gone soon after.
constexpr int kIdleStopMs = 4000;
constexpr int kStopTimeoutMs = 500;

const char kIndicatorNotice[] =
    "在 GNOME 上，Qelvan 經由 GNOME 的遠端桌面介面送出編輯鍵（Backspace、Enter、方向鍵等）"
    "並把滑鼠指標移到字格上，所以使用這些功能時，頂端列會出現遠端控制的圖示，"
    "停止使用幾秒後就會消失。沒有人能經由它從遠端看到或控制你的電腦。\n\n"
    "On GNOME, Qelvan sends the edit keys (Backspace, Enter, the arrows ...) and moves the "
    "pointer onto the grid through GNOME's remote desktop interface, so while it does, the top "
    "bar shows the remote-control indicator; it goes a few seconds after. Nobody can see or "
    "control your computer remotely through it.";

class MutterRemoteDesktop final : public CompositorInput {
  public:
    MutterRemoteDesktop() : bus_(QDBusConnection::sessionBus()) {
        idle_.setSingleShot(true);
        idle_.setInterval(kIdleStopMs);
        QObject::connect(&idle_, &QTimer::timeout, &context_, [this] { stop(false); });
    }
    // Leaving: the session ends before the program does (a call that waits a moment), not
    // when mutter notices the program has gone.
    ~MutterRemoteDesktop() override { stop(true); }

    void pressKey(NamedKey key, unsigned modifiers) override {
        const std::vector<unsigned> held = evdevModifiers(modifiers);
        for (unsigned code : held) keycode(code, true);
        keycode(evdevCode(key), true);
        keycode(evdevCode(key), false);
        for (auto it = held.rbegin(); it != held.rend(); ++it) keycode(*it, false);
    }

    void movePointer(int x, int y, int fromX, int fromY) override {
        if (x == fromX && y == fromY) return;
        request(QStringLiteral("NotifyPointerMotionRelative"),
                {double(x - fromX), double(y - fromY)});
    }

    // A mutter that refused a session is not asked again: keys then reach no native
    // application, which the keystroke sender tells the user.
    bool usable() const override { return bus_.isConnected() && !refused_; }

    bool idle() const override {
        return pending_.empty() && unanswered_ == 0 && stage_ != Stage::Starting;
    }

    QString notice() const override { return QString::fromUtf8(kIndicatorNotice); }
    QString noticeName() const override { return QStringLiteral("gnome-remote-desktop"); }

  private:
    enum class Stage { Stopped, Starting, Running };

    void keycode(unsigned code, bool pressed) {
        request(QStringLiteral("NotifyKeyboardKeycode"), {code, pressed});
    }

    void request(const QString& method, const QList<QVariant>& arguments) {
        pending_.push_back({method, arguments});
        idle_.start();
        if (stage_ == Stage::Stopped) start();
        if (stage_ == Stage::Running) flush();
    }

    void start() {
        stage_ = Stage::Starting;
        const QDBusMessage create = QDBusMessage::createMethodCall(
            kService, kPath, QString::fromLatin1(kService), QStringLiteral("CreateSession"));
        whenAnswered(create, [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                fail(reply);
                return;
            }
            session_ = qvariant_cast<QDBusObjectPath>(reply.arguments().front()).path();
            const QDBusMessage startCall = QDBusMessage::createMethodCall(
                kService, session_, kSessionInterface, QStringLiteral("Start"));
            whenAnswered(startCall, [this](const QDBusMessage& started) {
                if (started.type() != QDBusMessage::ReplyMessage) {
                    fail(started);
                    return;
                }
                stage_ = Stage::Running;
                flush();
            });
        });
    }

    void flush() {
        for (const Request& r : pending_) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(kService, session_, kSessionInterface, r.method);
            call.setArguments(r.arguments);
            // A session mutter has closed (its indicator's menu can end it) refuses the
            // call: the next request starts a new one.
            whenAnswered(call, [this, session = session_](const QDBusMessage& reply) {
                if (reply.type() == QDBusMessage::ErrorMessage && session == session_) {
                    session_.clear();
                    stage_ = Stage::Stopped;
                }
            });
        }
        pending_.clear();
    }

    void stop(bool waiting) {
        idle_.stop();
        if (!session_.isEmpty()) {
            const QDBusMessage call = QDBusMessage::createMethodCall(
                kService, session_, kSessionInterface, QStringLiteral("Stop"));
            if (waiting)
                bus_.call(call, QDBus::Block, kStopTimeoutMs);
            else
                bus_.asyncCall(call);
        }
        session_.clear();
        stage_ = Stage::Stopped;
    }

    void fail(const QDBusMessage& reply) {
        qWarning("qelvan: GNOME's remote desktop refused a session: %s",
                 qPrintable(reply.errorMessage()));
        pending_.clear();
        session_.clear();
        stage_ = Stage::Stopped;
        refused_ = true;
    }

    void whenAnswered(const QDBusMessage& call, std::function<void(const QDBusMessage&)> then) {
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &context_);
        ++unanswered_;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                         [this, watcher, then = std::move(then)] {
                             watcher->deleteLater();
                             --unanswered_;
                             then(watcher->reply());
                         });
    }

    struct Request {
        QString method;
        QList<QVariant> arguments;
    };

    QDBusConnection bus_;
    QObject context_;  // receiver of the replies: none comes after the route has gone
    QTimer idle_;
    Stage stage_ = Stage::Stopped;
    int unanswered_ = 0;
    bool refused_ = false;
    QString session_;
    std::deque<Request> pending_;
};

}  // namespace

std::shared_ptr<CompositorInput> connectMutterRemoteDesktop() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return nullptr;
    // Asked before any call: a call to a name without an owner could start a service.
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kService)).value())
        return nullptr;
    return std::make_shared<MutterRemoteDesktop>();
}

}  // namespace qelvan::compositor
