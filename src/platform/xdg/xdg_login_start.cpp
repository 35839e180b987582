/*
 * Switches starting the program at login on and off by writing or deleting one desktop entry. The
 * path is fixed at construction and the file is the only record of the state: isOn() parses it
 * afresh, turnOn() replaces it whole and turnOff() removes it. The command is escaped twice on its
 * way into the file.
 */
#include "platform/xdg/xdg_login_start.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <memory>

namespace qelvan {
namespace {

// isOn() and turnOff() find the entry by this name alone, so after a change they would miss a file
// written under the old one.
constexpr char kEntryName[] = "io.github.qelvan.Qelvan.desktop";

// An argument inside double quotes: ", `, $ and \ take a backslash; % is written %%.
QString quoted(const QString& argument) {
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
        out += c;
        if (c == u'%') out += u'%';
    }
    return out + u'"';
}

// A string value of a desktop file: a backslash and the control characters it can hold
// written as escapes, so that a line break in a path cannot start another key.
QString escapedValue(const QString& value) {
    QString out;
    for (const QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

}  // namespace

XdgLoginStart::XdgLoginStart(QString autostartFolder)
    : path_(QDir(autostartFolder).filePath(QString::fromLatin1(kEntryName))) {}

QString XdgLoginStart::execValue(const QString& program, const QStringList& arguments) {
    QStringList words{quoted(program)};
    for (const QString& argument : arguments) words << quoted(argument);
    // The string escapes go on last because a reader takes them off first: a\b is quoted as "a\\b"
    // and then written with four backslashes.
    return escapedValue(words.join(u' '));
}

bool XdgLoginStart::isOn() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Keys count only inside this group; the header of another group ends the check until
            // the next header.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Hidden") && value == QStringLiteral("true")) return false;
        if (key == QStringLiteral("X-GNOME-Autostart-enabled") && value == QStringLiteral("false"))
            return false;
    }
    return true;
}

bool XdgLoginStart::turnOn(const QString& program, const QStringList& arguments) {
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        problem_ = QStringLiteral("cannot make the folder of %1").arg(path_);
        return false;
    }
    // A Hidden=true in the old file is lost with it, so the entry is on again. Keep to a single
    // arg() call: a chained one would take the %1 inside a path's %%1 for its own marker.
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Qelvan\n"
                              "Comment=Type Traditional Chinese with the mouse alone\n"
                              "Comment[zh_TW]=只用滑鼠就能在任何程式裡輸入繁體中文\n"
                              "Icon=qelvan\n"
                              "Exec=%1\n"
                              "Terminal=false\n"
                              "StartupNotify=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(program, arguments));
    // QSaveFile writes to a temporary file until commit(), so a failure before then leaves the old
    // entry in place.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit()) {
        problem_ = QStringLiteral("cannot write %1: %2").arg(path_, file.errorString());
        return false;
    }
    return true;
}

bool XdgLoginStart::turnOff() {
    QFile file(path_);
    // A missing file already means off, so a repeated call succeeds.
    if (!file.exists() || file.remove()) return true;
    problem_ = QStringLiteral("cannot remove %1: %2").arg(path_, file.errorString());
    return false;
}

std::unique_ptr<LoginStart> createLoginStart() {
    // The folder need not exist yet, since turnOn() makes it.
    return std::make_unique<XdgLoginStart>(
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
            .filePath(QStringLiteral("autostart")));
}

}  // namespace qelvan
