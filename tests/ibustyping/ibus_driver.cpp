// qelvan_ibus_driver: types key sequences through the IBus route (and XTest for an X11
// application in front), for the IBus desktop tests.
//
//   qelvan_ibus_driver [--compositor [--move X Y]] [--stdin] [--burst] [SEQUENCE...]
//
// Each SEQUENCE, then with --stdin each line of standard input, is one send(); after each the
// driver waits until the text is handed over and prints "sent TARGET" (what took the last
// hand-over: "fake" when nothing that takes text had the focus, else the input context; empty
// when XTest typed); while it waits for a line its event loop runs. With --burst the sends follow
// each other at once, as the keyboard's do, and the driver waits (and prints "sent") only after the
// last. With --compositor the edit keys go through the compositor's own route as the keyboard
// sends them (the driver prints "compositor input", or "no compositor input: WHY" with what the
// keyboard would tell the user, first, and "at MS"
// before each send, in milliseconds since the epoch); without it, or without a route, keys are
// dropped with the notice the keyboard gives ("notice: ..." on standard error); --move moves the
// pointer through it to (X, Y) and prints "moved in MS" once XWayland has the pointer there (over
// an X11 window). Exit status: 0 when all went out, 2 at a malformed sequence, 1 when IBus cannot
// be used or a send did not finish.

#include <poll.h>
#include <unistd.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <cstdio>

#include "../support/stdin_lines.h"
#include "platform/compositor/compositor_route.h"
#include "platform/ibus/ibus_backend.h"
#include "platform/ibus/ibus_route.h"
#include "platform/shared/x11_fallback.h"

using namespace qelvan;

namespace {
constexpr qint64 kLingerMs = 500;
}  // namespace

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
    std::shared_ptr<compositor::CompositorInput> input;
    QString why;
    if (app.arguments().contains(QStringLiteral("--compositor"))) {
        input = compositor::connectCompositorInput(&why);
        if (input)
            std::printf("compositor input\n");
        else
            std::printf("no compositor input: %s\n",
                        qPrintable(why.section(QStringLiteral("\n\n"), 1)));
        std::fflush(stdout);
    }
    // As the keyboard: a reason known at the start was told then.
    auto sender = ibus::createIbusKeystrokeSender(
        route, createX11KeystrokeSender(), input,
        !input && !why.isEmpty() ? QString() : compositor::noKeyRouteNotice());
    // Until the compositor's route has handed everything over (bounded).
    auto inputIdle = [&input] {
        QElapsedTimer clock;
        clock.start();
        while (!input->idle() && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::usleep(500);
        }
        return input->idle();
    };
    bool burst = false;
    auto send = [&](const QString& sequence) {
        if (input) {
            std::printf("at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
        }
        if (!sender->send(sequence)) return 2;
        if (burst) return 0;
        if (!route->waitUntilIdle(std::chrono::seconds(5))) return 1;
        if (input && !inputIdle()) return 1;
        std::printf("sent %s\n", qPrintable(route->lastTarget()));
        std::fflush(stdout);
        return 0;
    };
    if (!route->waitUntilIdle(std::chrono::seconds(5))) return 1;
    const QStringList args = app.arguments().mid(1);
    if (const qsizetype at = args.indexOf(QStringLiteral("--move")); at >= 0) {
        if (!input || at + 2 >= args.size()) return 2;
        const int x = args[at + 1].toInt(), y = args[at + 2].toInt();
        int fromX = 0, fromY = 0;
        if (!pointerRootPosition(&fromX, &fromY)) return 1;
        QElapsedTimer clock;
        clock.start();
        input->movePointer(x, y, fromX, fromY);
        int nowX = fromX, nowY = fromY;
        while ((nowX != x || nowY != y) && clock.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::usleep(500);
            pointerRootPosition(&nowX, &nowY);
        }
        if (nowX != x || nowY != y) {
            std::printf("pointer at %d,%d, not %d,%d\n", nowX, nowY, x, y);
            return 1;
        }
        std::printf("moved in %.1f\n", clock.nsecsElapsed() / 1e6);
        return 0;
    }
    bool fromStdin = false;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--stdin")) {
            fromStdin = true;
            continue;
        }
        if (arg == QLatin1String("--compositor")) continue;
        if (arg == QLatin1String("--burst")) {
            burst = true;
            continue;
        }
        if (int status = send(arg)) return status;
    }
    if (fromStdin) {
        QString line;
        while (test::readLineServingEvents(&line))
            if (int status = send(line)) return status;
    }
    if (burst) {
        if (!route->waitUntilIdle(std::chrono::seconds(30))) return 1;
        if (input && !inputIdle()) return 1;
        std::printf("sent %s\n", qPrintable(route->lastTarget()));
    }
    // The keyboard lives on after its keys: the compositor's route stays a moment, while the
    // user's input method, which sees the keys first, hands them on.
    if (input) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kLingerMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return 0;
}
