// qelvan_fcitx5_driver: asks whether the user's fcitx5 takes the keyboard's text, and types
// key sequences through the fcitx5 route, for the fcitx5 tests.
//
//   qelvan_fcitx5_driver --probe
//   qelvan_fcitx5_driver [--stdin] [--burst] [--go-on] [SEQUENCE...]
//
// --probe prints "not-running", "no-addon" or "ready" (what the keyboard's route choice
// sees) and needs no display. Otherwise the driver types when fcitx5 is ready: each SEQUENCE,
// then with --stdin each line of standard input, is one send(), after which it waits until
// fcitx5 has answered and prints "sent"; with --burst the sends follow each other at once, as
// the keyboard's do, and it waits only after the last. The sender types into an X11
// application in front over XTest, as the keyboard does. Exit status: 0 when all went out, 2
// at a malformed sequence, 1 when fcitx5 cannot be used, a send was not answered or fcitx5
// told of trouble (the notice is printed; with --go-on the driver goes on after it). While it
// waits for a line of standard input its event loop runs.

#include <QDBusConnection>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "../support/stdin_lines.h"
#include "platform/fcitx5/fcitx5_backend.h"
#include "platform/fcitx5/fcitx5_route.h"
#include "platform/shared/x11_fallback.h"

using namespace qelvan;

namespace {

const char* stateName(fcitx5::Fcitx5State state) {
    switch (state) {
        case fcitx5::Fcitx5State::NotRunning:
            return "not-running";
        case fcitx5::Fcitx5State::NoAddon:
            return "no-addon";
        case fcitx5::Fcitx5State::Ready:
            return "ready";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--probe") == 0) {
        QCoreApplication app(argc, argv);
        std::printf("%s\n", stateName(fcitx5::probeFcitx5(QDBusConnection::sessionBus())));
        return 0;
    }
    QGuiApplication app(argc, argv);
    const fcitx5::Fcitx5State state = fcitx5::probeFcitx5(QDBusConnection::sessionBus());
    if (state != fcitx5::Fcitx5State::Ready) {
        std::fprintf(stderr, "qelvan_fcitx5_driver: fcitx5 is %s\n", stateName(state));
        return 1;
    }
    auto route = std::make_shared<fcitx5::Fcitx5Route>(QDBusConnection::sessionBus());
    bool troubled = false;
    route->onNotice = [&](const QString& text) {
        troubled = true;
        std::fprintf(stderr, "notice: %s\n", qPrintable(text.section(QStringLiteral("\n\n"), 1)));
    };
    auto sender = fcitx5::createFcitx5KeystrokeSender(route);
    bool burst = false;
    const bool goOn = app.arguments().contains(QStringLiteral("--go-on"));
    auto send = [&](const QString& sequence) {
        if (!sender->send(sequence)) return 2;
        if (burst) return 0;
        if (!route->waitUntilIdle(std::chrono::seconds(10)) || (troubled && !goOn)) return 1;
        std::printf("sent\n");
        std::fflush(stdout);
        return 0;
    };
    bool fromStdin = false;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--stdin")) {
            fromStdin = true;
        } else if (arg == QLatin1String("--burst")) {
            burst = true;
        } else if (arg == QLatin1String("--go-on")) {
        } else if (int status = send(arg)) {
            return status;
        }
    }
    if (fromStdin) {
        QString line;
        while (test::readLineServingEvents(&line))
            if (int status = send(line)) return status;
    }
    if (burst) {
        if (!route->waitUntilIdle(std::chrono::seconds(30)) || troubled) return 1;
        std::printf("sent\n");
    }
    return 0;
}
