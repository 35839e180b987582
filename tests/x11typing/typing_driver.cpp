// qelvan_typing_driver: types key sequences through the real X11 backend.
//
//   qelvan_typing_driver [--window ID] [--stdin] [--pause MS] [SEQUENCE...]
//   qelvan_typing_driver --spare-keycodes
//   qelvan_typing_driver --find-window TITLE
//
// Each SEQUENCE argument, then with --stdin each line of standard input as it arrives, is one
// send(). With --window (decimal or 0x hex) that window is activated before each sequence; a
// window that has closed is not an error. --pause waits after each sequence. Exit status: 0
// when every sequence was well formed, 2 at the first malformed one (nothing of it is typed,
// the rest is not sent), 1 on a usage error.
// --spare-keycodes prints how many keycodes of the keymap have no symbols, and exits.
// --find-window waits (up to 60 s) for a managed, viewable window with exactly that title and
// prints its id, or exits 1 when none came.

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "platform/platform.h"
#include "x11_probe.h"

using namespace qelvan;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    WindowHandle window = 0;
    bool fromStdin = false;
    int pauseMs = 0;
    QStringList sequences;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        bool ok = true;
        if (a == "--window" && i + 1 < args.size()) {
            window = args[++i].toULongLong(&ok, 0);
        } else if (a == "--pause" && i + 1 < args.size()) {
            pauseMs = args[++i].toInt(&ok);
        } else if (a == "--spare-keycodes") {
            std::printf("%d\n", countSpareKeycodes());
            return 0;
        } else if (a == "--find-window" && i + 1 < args.size()) {
            const std::uint64_t found = findWindowByTitle(args[++i], 60000);
            if (!found) return 1;
            std::printf("%llu\n", static_cast<unsigned long long>(found));
            return 0;
        } else if (a == "--stdin") {
            fromStdin = true;
        } else if (a == "--") {
            sequences += args.mid(i + 1);
            break;
        } else if (a.startsWith("--")) {
            ok = false;
        } else {
            sequences << a;
        }
        if (!ok) {
            std::fprintf(stderr,
                         "usage: qelvan_typing_driver [--window ID] [--stdin] [--pause MS] "
                         "[SEQUENCE...]\n");
            return 1;
        }
    }

    auto desktop = createSystemDesktop();
    auto sender = createSystemKeystrokeSender();
    auto send = [&](const QString& sequence) {
        if (window) desktop->activate(window);
        if (!sender->send(sequence)) {
            std::fprintf(stderr, "qelvan_typing_driver: malformed sequence: %s\n",
                         qPrintable(sequence));
            return false;
        }
        if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        return true;
    };
    for (const QString& sequence : sequences)
        if (!send(sequence)) return 2;
    if (fromStdin) {
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line))
            if (!send(line)) return 2;
    }
    return 0;
}
