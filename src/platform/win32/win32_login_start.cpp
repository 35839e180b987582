#include "platform/win32/win32_login_start.h"

#include <QDir>
#include <QSettings>
#include <memory>

namespace qelvan {
namespace {

const QString kValueName = QStringLiteral("Qelvan");

// One argument as the C runtime splits command lines: in double quotes, a quote as \", and
// the backslashes before a quote (or before the closing quote) doubled.
QString quotedArgument(const QString& argument) {
    QString out = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            out += QString(backslashes * 2 + 1, u'\\');
        } else {
            out += QString(backslashes, u'\\');
        }
        out += c;
        backslashes = 0;
    }
    return out + QString(backslashes * 2, u'\\') + u'"';
}

}  // namespace

Win32LoginStart::Win32LoginStart(QString key) : key_(std::move(key)) {}

QString Win32LoginStart::commandLine(const QString& program, const QStringList& arguments) {
    // The program's own word is only ever split at quotes; a Windows path holds none.
    QStringList words{u'"' + QDir::toNativeSeparators(program) + u'"'};
    for (const QString& argument : arguments) words << quotedArgument(argument);
    return words.join(u' ');
}

bool Win32LoginStart::isOn() {
    const QSettings run(key_, QSettings::NativeFormat);
    return run.contains(kValueName);
}

bool Win32LoginStart::turnOn(const QString& program, const QStringList& arguments) {
    QSettings run(key_, QSettings::NativeFormat);
    run.setValue(kValueName, commandLine(program, arguments));
    run.sync();
    if (run.status() == QSettings::NoError) return true;
    problem_ = QStringLiteral("cannot write %1").arg(place());
    return false;
}

bool Win32LoginStart::turnOff() {
    QSettings run(key_, QSettings::NativeFormat);
    run.remove(kValueName);
    run.sync();
    if (run.status() == QSettings::NoError && !run.contains(kValueName)) return true;
    problem_ = QStringLiteral("cannot remove %1").arg(place());
    return false;
}

std::unique_ptr<LoginStart> createLoginStart() {
    return std::make_unique<Win32LoginStart>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
}

}  // namespace qelvan
