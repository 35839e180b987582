// The keyboard as the program starts it, on the system desktop, with the tables of the working
// folder; and what switch scanning will ask of its windows, by lines on standard input:
//   highlight   picks out key 10, cell 1 and Space on the direct window
//   clear       takes the highlight away
// Each line is answered on standard output once done.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <cstdio>
#include <string>

#include "app/keyboard_app.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) {
    qelvan::chooseToolkitPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelvan"));
    QApplication::setQuitOnLastWindowClosed(false);
    qelvan::KeyboardApp keyboard(qelvan::createSystemDesktop(),
                                 qelvan::createSystemKeystrokeSender(), QDir::current(),
                                 qelvan::reportTableError);
    if (!keyboard.start()) return 1;

    using qelvan::DwellTarget;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, std::size_t(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            qelvan::KeyboardWindow& direct = keyboard.directWindow();
            if (line == "highlight")
                direct.showScanHighlight(
                    {{DwellTarget::Kind::Key, 10, false},
                     {DwellTarget::Kind::Cell, 1, false},
                     {DwellTarget::Kind::EditKey, int(qelvan::EditKey::Space), false}});
            else if (line == "clear")
                direct.showScanHighlight({});
            std::printf("%s done\n", line.c_str());
            std::fflush(stdout);
        }
    });
    return app.exec();
}
