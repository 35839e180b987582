#include "platform/atspi/screen_reader_switch.h"

#include <QDBusConnection>

#include "platform/platform.h"

namespace qelvan {

ScreenReaderSwitch::ScreenReaderSwitch(std::function<void(bool)> turned, QObject* parent)
    : QObject(parent), turned_(std::move(turned)) {
    // Any sender: the bus launcher may be started again under another unique name.
    QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/a11y/bus"),
                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                          QStringLiteral("PropertiesChanged"), this,
                                          SLOT(statusChanged(QString, QVariantMap, QStringList)));
}

void ScreenReaderSwitch::statusChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList& invalidated) {
    (void)invalidated;
    // A change of IsEnabled alone says nothing about a screen reader.
    const auto reader = changed.constFind(QStringLiteral("ScreenReaderEnabled"));
    if (interface != QStringLiteral("org.a11y.Status") || reader == changed.cend()) return;
    turned_(reader->toBool());
}

void followScreenReader(QObject* owner, std::function<void(bool)> turned) {
    new ScreenReaderSwitch(std::move(turned), owner);
}

// Orca 48 says Qt 6.8's announcements of a window without the focus (tried); Qt before 6.8 has
// none to give, and the keyboard speaks for itself there.
bool screenReaderSaysAnnouncements() {
    return true;
}

}  // namespace qelvan
