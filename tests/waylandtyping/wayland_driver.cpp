// qelvan_wayland_driver: types key sequences through the program's real desktop backend in a
// Wayland session, for the Wayland desktop tests.
//
//   qelvan_wayland_driver --backend
//   qelvan_wayland_driver --wait-active TITLE
//   qelvan_wayland_driver --active-title
//   qelvan_wayland_driver [--target TITLE] [--stdin] [SEQUENCE...]
//
// --backend prints "wayland" when the compositor offers what full typing needs, else "x11".
// --wait-active waits (up to 30 s) until the toplevel with that title is the activated one.
// --active-title prints the title of the activated toplevel.
// Otherwise each SEQUENCE, then with --stdin each line of standard input, is one send(); with
// --target the toplevel with that title is activated before each (through Desktop::activate).
// With --stdin, "sent" is printed after each line, once the compositor has taken its keys.
// Exit status: 0 when every sequence was well formed, 2 at a malformed one, 1 on a usage error
// or a missing toplevel.

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/platform.h"
#include "platform/wayland/wayland_session.h"

using namespace qelvan;
using qelvan::wayland::WaylandSession;

namespace {

std::uint64_t toplevelTitled(WaylandSession& session, const QString& title) {
    session.pump();
    for (std::uint64_t id : session.toplevels())
        if (QString::fromStdString(session.toplevelTitle(id)) == title) return id;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    auto session = WaylandSession::shared();
    if (args.value(0) == "--backend") {
        std::puts(session && session->canType() ? "wayland" : "x11");
        return 0;
    }
    if (args.value(0) == "--active-title") {
        if (!session) return 1;
        session->roundtrip();
        session->pump();
        std::puts(session->toplevelTitle(session->activatedToplevel()).c_str());
        return 0;
    }
    if (args.value(0) == "--wait-active" && args.size() == 2) {
        if (!session) return 1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::uint64_t id = toplevelTitled(*session, args[1]);
            if (id && session->activatedToplevel() == id) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::fprintf(stderr, "qelvan_wayland_driver: %s never became active\n",
                     qPrintable(args[1]));
        return 1;
    }

    QString target;
    bool fromStdin = false;
    QStringList sequences;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == "--target" && i + 1 < args.size()) {
            target = args[++i];
        } else if (args[i] == "--stdin") {
            fromStdin = true;
        } else if (args[i].startsWith("--")) {
            std::fprintf(stderr,
                         "usage: qelvan_wayland_driver [--target TITLE] [--stdin] "
                         "[SEQUENCE...]\n");
            return 1;
        } else {
            sequences << args[i];
        }
    }
    auto desktop = createSystemDesktop();
    auto sender = createSystemKeystrokeSender();
    WindowHandle window = 0;
    if (!target.isEmpty()) {
        window = session ? toplevelTitled(*session, target) : 0;
        if (!window) {
            std::fprintf(stderr, "qelvan_wayland_driver: no toplevel %s\n", qPrintable(target));
            return 1;
        }
    }
    auto send = [&](const QString& sequence) {
        if (window) desktop->activate(window);
        if (!sender->send(sequence)) {
            std::fprintf(stderr, "qelvan_wayland_driver: malformed sequence: %s\n",
                         qPrintable(sequence));
            return false;
        }
        return true;
    };
    for (const QString& sequence : sequences)
        if (!send(sequence)) return 2;
    if (fromStdin) {
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line)) {
            if (!send(line)) return 2;
            // Once the compositor has taken the keys: another keyboard's keys typed after
            // this line then come after ours.
            if (session) session->roundtrip();
            std::puts("sent");
            std::fflush(stdout);
        }
    }
    return 0;
}
