#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

#include "app/keyboard_app.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "app/start_at_login.h"
#include "app/table_sets.h"
#include "platform/platform.h"
#include "platform/speech.h"

namespace {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("qelvan"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QELVAN_VERSION));
}

// Whether the command line names the toolkit's platform itself (-platform offscreen, say).
bool platformGiven(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

// Help, version or an error: printed, and the program ends with its exit code.
int answer(const qelvan::ParsedOptions& parsed) {
    std::fputs(qPrintable(parsed.message), parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
}

// --start-at-login: the entry starts the table set this command would start.
int startAtLoginAsked(const qelvan::Options& options) {
    qelvan::SettingsFile settingsFile(qelvan::defaultSettingsPath());
    const QString tables =
        qelvan::chooseTablesFolder(options, settingsFile.load(), QDir::currentPath(),
                                   qelvan::installedTableSets(QDir::currentPath()));
    return qelvan::setStartAtLogin(*qelvan::createLoginStart(), *options.startAtLogin, tables);
}

}  // namespace

// The keyboard, until it ends; restart is set when it should start again at once.
int runKeyboard(int argc, char* argv[], bool& restart) {
    qelvan::chooseToolkitPlatform();
    // Without a display the toolkit would abort: --help, --version and a wrong option still
    // answer (over ssh, in scripts, in package checks), and a start says why in one line.
    if (!platformGiven(argc, argv)) {
        if (const QString problem = qelvan::displayProblem(); !problem.isEmpty()) {
            const QCoreApplication core(argc, argv);
            nameApplication();
            const qelvan::ParsedOptions parsed =
                qelvan::parseOptions(QCoreApplication::arguments());
            if (!parsed.options) return answer(parsed);
            if (parsed.options->startAtLogin) return startAtLoginAsked(*parsed.options);
            std::fprintf(stderr, "qelvan: %s\n", qPrintable(problem));
            return 1;
        }
    }
    QApplication app(argc, argv);
    // Every pointer movement the desktop reports is taken, in order: a movement over a key
    // merged into a later one while the keyboard was typing would leave the grid on the old
    // group for the press that follows. The platform may set these while the application is
    // made, and reads them at each event, so they are turned off after it.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    nameApplication();
    QApplication::setApplicationDisplayName(QStringLiteral("Qelvan"));

    const qelvan::ParsedOptions parsed = qelvan::parseOptions(QApplication::arguments());
    if (!parsed.options) return answer(parsed);
    if (parsed.options->startAtLogin) return startAtLoginAsked(*parsed.options);
    // The windows hide into the tray; only the close button ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const qelvan::SingleInstance instance(qelvan::defaultLockPath());
    switch (instance.result()) {
        case qelvan::SingleInstance::Result::AlreadyRunning: {
            // At login it was started by hand already, or by the session it restored.
            if (parsed.options->atLogin) return 0;
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Qelvan"),
                            QStringLiteral("程式已經運行，不能再次裝載。"), QMessageBox::Ok);
            box.exec();
            return 0;
        }
        case qelvan::SingleInstance::Result::Unchecked:
            std::fprintf(stderr, "qelvan: %s; starting without the check for a running copy\n",
                         qPrintable(instance.problem()));
            break;
        case qelvan::SingleInstance::Result::First:
            break;
    }

    // Settings from the user's configuration folder; the command line wins for this run.
    qelvan::SettingsFile settingsFile(qelvan::defaultSettingsPath());
    const qelvan::Settings stored = settingsFile.load();
    if (!settingsFile.problem().isEmpty())
        std::fprintf(stderr, "qelvan: %s\n", qPrintable(settingsFile.problem()));
    qelvan::Settings settings = stored;
    if (parsed.options->zoom) settings.zoom = *parsed.options->zoom;
    if (parsed.options->theme) settings.theme = *parsed.options->theme;
    if (parsed.options->dwellMs) {
        settings.dwellOn = *parsed.options->dwellMs != 0;
        if (settings.dwellOn) settings.dwellMs = *parsed.options->dwellMs;
        if (settings.dwellOn) settings.scanMode = qelvan::ScanMode::Off;
    }
    if (parsed.options->scan) {
        settings.scanMode = *parsed.options->scan;
        if (settings.scanMode != qelvan::ScanMode::Off) settings.dwellOn = false;
    }
    if (parsed.options->scanIntervalMs) settings.scanIntervalMs = *parsed.options->scanIntervalMs;
    if (parsed.options->scanKey) settings.scanKey = *parsed.options->scanKey;
    if (parsed.options->speak) settings.speak = *parsed.options->speak;

    // The table set likewise: --tables, else the one last chosen in the tray menu.
    const QDir tables(qelvan::chooseTablesFolder(*parsed.options, stored, QDir::currentPath(),
                                                 qelvan::installedTableSets(QDir::currentPath())));
    if (parsed.options->tables) settings.tables = parsed.options->tables;

    qelvan::KeyboardApp keyboard(qelvan::createSystemDesktop(),
                                 qelvan::createSystemKeystrokeSender(), tables,
                                 qelvan::reportTableError, settings, &settingsFile, stored);
    keyboard.setSpeech(qelvan::openSpeech, qelvan::screenReaderRunning);
    if (!keyboard.start()) return 1;
    QTimer::singleShot(0, [&keyboard] { keyboard.showTrayIcon(); });
    // What this desktop does not let the keyboard do, told once in a box the user can close;
    // at start, and when the desktop finds it out later.
    auto tell = [](const QString& notice) {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Qelvan"), notice,
                                    QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    };
    keyboard.setLoginStart(qelvan::createLoginStart());
    if (const QString notice = keyboard.desktop().userNotice(); !notice.isEmpty()) {
        // At login no window goes over the desktop the user is arriving at: the notice goes
        // to the session's log, and to the tray icon's message where there is a tray.
        if (parsed.options->atLogin)
            keyboard.tellQuietly(notice);
        else
            tell(notice);
    }
    keyboard.desktop().setNoticeHandler(tell);
    // A screen reader turned on after the keyboard started and the toolkit did not follow: the
    // keyboard starts again, within its reach, once nothing is being composed on the board.
    qelvan::watchAssistiveTechnology(&app, [&keyboard, &restart] {
        std::fprintf(stderr, "qelvan: a screen reader started; starting again for it\n");
        restart = true;
        keyboard.quitWhenNothingComposed();
    });
    return app.exec();
}

int main(int argc, char* argv[]) {
    // The toolkit takes its own options out of argv: a copy to start again with.
    std::vector<std::string> arguments(argv, argv + argc);
    bool restart = false;
    const int status = runKeyboard(argc, argv, restart);
#ifdef Q_OS_LINUX
    if (restart) {
        // Everything is closed now (the keymap restored, the lock freed): the same program
        // again, with the toolkit's accessibility on from the start.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        std::vector<char*> again;
        for (std::string& a : arguments) again.push_back(a.data());
        again.push_back(nullptr);
        execv("/proc/self/exe", again.data());
        std::perror("qelvan: cannot start again");
    }
#else
    (void)restart;
#endif
    return status;
}
