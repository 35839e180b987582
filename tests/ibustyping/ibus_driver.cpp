// qelvan_ibus_driver: types key sequences through the IBus route (and XTest for an X11
// application in front), for the IBus desktop tests.
//
//   qelvan_ibus_driver [--stdin] [--burst] [SEQUENCE...]
//
// Connecting first sets the user's engine back when an earlier run was killed with ours
// switched in; the driver waits for that too.
// Each SEQUENCE, then with --stdin each line of standard input, is one send(); after each the
// driver waits until the text is handed over and the user's engine is back, and prints
// "sent TARGET" (what took the last hand-over: "fake" when nothing that takes text had the
// focus, else the input context for text, or the client IBus named for keys: "gnome-shell",
// "wayland", "QIBusInputContext"; empty when XTest typed). With --burst the sends follow each
// other at once, as the keyboard's do, and the driver waits (and prints "sent") only after the
// last. Exit status: 0 when all went out, 2 at
// a malformed sequence, 1 when IBus cannot be used or a send did not finish.

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
#include "platform/x11/x11_backend.h"

using namespace qelvan;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QString problem;
    auto route = ibus::IbusRoute::connect(&problem);
    if (!route) {
        std::fprintf(stderr, "qelvan_ibus_driver: %s\n", qPrintable(problem));
        return 1;
    }
    route->onNotice = [](const QString& text) {
        std::fprintf(stderr, "notice: %s\n", qPrintable(text.section(QStringLiteral("\n\n"), 1)));
    };
    auto sender = ibus::createIbusKeystrokeSender(route, createX11KeystrokeSender());
    bool burst = false;
    auto send = [&](const QString& sequence) {
        if (!sender->send(sequence)) return 2;
        if (burst) return 0;
        if (!route->waitUntilIdle(std::chrono::seconds(5))) return 1;
        std::printf("sent %s\n", qPrintable(route->lastTarget()));
        std::fflush(stdout);
        return 0;
    };
    if (!route->waitUntilIdle(std::chrono::seconds(5))) return 1;
    const QStringList args = app.arguments().mid(1);
    bool fromStdin = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--stdin")) {
            fromStdin = true;
            continue;
        }
        if (arg == QLatin1String("--burst")) {
            burst = true;
            continue;
        }
        if (int status = send(arg)) return status;
    }
    if (fromStdin) {
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line))
            if (int status = send(line)) return status;
    }
    if (burst) {
        if (!route->waitUntilIdle(std::chrono::seconds(30))) return 1;
        std::printf("sent %s\n", qPrintable(route->lastTarget()));
    }
    return 0;
}
