#pragma once

#include <QString>
#include <QStringList>

#include "platform/login_start.h"

namespace qelvan {

// What the login entry starts: this program, on the table set in use, marked as started at
// login.
QString loginProgram();
QStringList loginArguments(const QString& tablesFolder);

// --start-at-login: turns the entry on (for the table set) or off, says what it did on the
// terminal, and gives the program's exit code.
int setStartAtLogin(LoginStart& entry, bool on, const QString& tablesFolder);

}  // namespace qelvan
