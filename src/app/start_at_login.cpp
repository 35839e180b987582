/*
 * Builds the command for the login entry and switches that entry on or off, reporting on the
 * terminal.
 */
#include "app/start_at_login.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "app/table_sets.h"

namespace qelvan {

QString loginProgram() {
    return QCoreApplication::applicationFilePath();
}

QStringList loginArguments(const QString& tablesFolder) {
    // Absolute, since the desktop may start the program from another working directory.
    return {QStringLiteral("--tables"), QDir(tablesFolder).absolutePath(),
            QStringLiteral("--at-login")};
}

int setStartAtLogin(LoginStart& entry, bool on, const QString& tablesFolder) {
    // Checked only when turning on: turning off must work even after the table folder is gone.
    if (on && !holdsTables(tablesFolder)) {
        std::fprintf(stderr,
                     "qelvan: %s holds no table set to start at login; give one with --tables\n",
                     qPrintable(QDir::toNativeSeparators(tablesFolder)));
        return 2;
    }
    // A refusal by the entry gives 1, apart from the 2 for an unusable folder.
    if (!(on ? entry.turnOn(loginProgram(), loginArguments(tablesFolder)) : entry.turnOff())) {
        std::fprintf(stderr, "qelvan: %s\n", qPrintable(entry.problem()));
        return 1;
    }
    if (on)
        std::printf("Qelvan starts at login, on %s: %s\n",
                    qPrintable(QDir::toNativeSeparators(tablesFolder)),
                    qPrintable(QDir::toNativeSeparators(entry.place())));
    else
        std::printf("Qelvan no longer starts at login.\n");
    return 0;
}

}  // namespace qelvan
