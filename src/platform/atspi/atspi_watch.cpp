#include "platform/atspi/atspi_watch.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>

#include "platform/platform.h"

namespace qelvan {
namespace {

// A toolkit that follows the switch turns itself on within this time.
constexpr int kToolkitGraceMs = 2000;

}  // namespace

AtspiWatch::AtspiWatch(std::function<void()> unreached, QObject* parent)
    : QObject(parent), unreached_(std::move(unreached)) {
    // Any sender: the bus launcher may be started again under another unique name.
    QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/a11y/bus"),
                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                          QStringLiteral("PropertiesChanged"), this,
                                          SLOT(statusChanged(QString, QVariantMap, QStringList)));
}

void AtspiWatch::statusChanged(const QString& interface, const QVariantMap& changed,
                               const QStringList& invalidated) {
    (void)invalidated;
    if (interface != QStringLiteral("org.a11y.Status") || pending_) return;
    if (!changed.value(QStringLiteral("IsEnabled")).toBool() &&
        !changed.value(QStringLiteral("ScreenReaderEnabled")).toBool())
        return;
    pending_ = true;
    QTimer::singleShot(kToolkitGraceMs, this, [this] {
        pending_ = false;
        if (!QAccessible::isActive()) unreached_();
    });
}

void watchAssistiveTechnology(QObject* owner, std::function<void()> unreached) {
    // With the variable set the toolkit is on from the start, and nothing is to be watched.
    if (qEnvironmentVariableIntValue("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != 0) return;
    new AtspiWatch(std::move(unreached), owner);
}

bool screenReaderRunning() {
    // Asked only of a running launcher: a call to its name would start it.
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString launcher = QStringLiteral("org.a11y.Bus");
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(launcher))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        launcher, QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().front().value<QDBusVariant>().variant().toBool();
}

}  // namespace qelvan
