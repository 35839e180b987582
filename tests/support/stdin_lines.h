#pragma once

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>

namespace qelvan::test {

// The next line of standard input, the event loop running while it waits (a route then hears
// of its input method going and coming back, and the clipboard answers other applications, as
// in the keyboard); false at the end of the input.
inline bool readLineServingEvents(QString* line) {
    QByteArray bytes;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 10) <= 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            continue;
        }
        char c = 0;
        if (read(STDIN_FILENO, &c, 1) != 1) {
            *line = QString::fromUtf8(bytes);
            return !bytes.isEmpty();
        }
        if (c == '\n') break;
        bytes += c;
    }
    *line = QString::fromUtf8(bytes);
    return true;
}

}  // namespace qelvan::test
