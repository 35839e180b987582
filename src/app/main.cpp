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

#include "app/draft_store.h"
#include "app/keyboard_app.h"
#include "app/learning.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "app/start_at_login.h"
#include "app/table_sets.h"
#include "data/table_files.h"
#include "model/learner.h"
#include "model/text_lessons.h"
#include "platform/platform.h"
#include "platform/speech.h"
#include "platform/termination_request.h"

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

bool asksAboutLearning(const qelvan::Options& options) {
    return options.forget || options.listLearned || !options.learnFrom.isEmpty();
}

// --forget, --learn FILE..., --learned: what the keyboard learned, without a window. A keyboard
// that runs takes it in at its next save.
int learningAsked(const qelvan::Options& options) {
    qelvan::LearnedStore store(qelvan::LearnedStore::defaultPath());
    qelvan::LearnedWords words;
    if (!store.load(words)) std::fprintf(stderr, "qelvan: %s\n", qPrintable(store.problem()));
    int status = 0;
    if (options.forget) {
        if (!store.forget(words)) {
            std::fprintf(stderr, "qelvan: %s\n", qPrintable(store.problem()));
            return 1;
        }
        std::printf("qelvan: everything learned is forgotten (%s)\n", qPrintable(store.path()));
    }
    if (!options.learnFrom.isEmpty()) {
        qelvan::SettingsFile settingsFile(qelvan::defaultSettingsPath());
        const QDir folder(
            qelvan::chooseTablesFolder(options, settingsFile.load(), QDir::currentPath(),
                                       qelvan::installedTableSets(QDir::currentPath())));
        qelvan::TableData tables;
        std::optional<qelvan::TableFileError> error = qelvan::loadTables(folder, tables);
        if (!error) error = qelvan::buildPhraseIndex(folder, tables);
        if (error) {
            std::fprintf(stderr, "qelvan: %s\n", qPrintable(error->message()));
            return 1;
        }
        qelvan::Learner learner;
        learner.setWords(&words);
        for (const QString& path : options.learnFrom) {
            QString problem;
            const QString text = qelvan::readUserText(path, &problem);
            if (!problem.isEmpty()) {
                std::fprintf(stderr, "qelvan: %s\n", qPrintable(problem));
                status = 1;
                continue;
            }
            const int before = words.entryCount();
            const qelvan::TextLearned learned = qelvan::learnFromText(learner, tables, text);
            std::printf("qelvan: %s\n", qPrintable(qelvan::describeLearned(
                                            path, learned, words.entryCount() - before)));
        }
        if (!store.save(words)) {
            std::fprintf(stderr, "qelvan: %s\n", qPrintable(store.problem()));
            return 1;
        }
    }
    if (options.listLearned) {
        std::printf("# %s\n%s", qPrintable(store.path()), qPrintable(words.listing()));
    }
    return status;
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
            if (asksAboutLearning(*parsed.options)) return learningAsked(*parsed.options);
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
    if (asksAboutLearning(*parsed.options)) return learningAsked(*parsed.options);
    // The windows hide into the tray; only the close button ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // SIGTERM (a logout) ends the keyboard as its close button does; installed before the
    // desktop's own handlers, which then hand the signal on to this one.
    qelvan::KeyboardApp* running = nullptr;
    qelvan::endOnTerminationRequest(&app, [&running] {
        if (running)
            running->quit();
        else
            QCoreApplication::exit(0);
    });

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
    // A session can turn learning off for every start in it (the desktop tests do, to check
    // the tables' own grid); the command line still wins.
    if (qEnvironmentVariable("QELVAN_LEARNING") == QStringLiteral("off")) settings.learning = false;
    if (parsed.options->learning) settings.learning = *parsed.options->learning;

    // The table set likewise: --tables, else the one last chosen in the tray menu.
    const QDir tables(qelvan::chooseTablesFolder(*parsed.options, stored, QDir::currentPath(),
                                                 qelvan::installedTableSets(QDir::currentPath())));
    if (parsed.options->tables) settings.tables = parsed.options->tables;

    // A table that cannot be read stops the start with a box; once the keyboard runs (another
    // set chosen), it is told in a notice that leaves the focus where it is.
    auto tableError = [&running](const qelvan::TableFileError& error) {
        if (running)
            running->tell(error.message());
        else
            qelvan::reportTableError(error);
    };
    qelvan::DraftStore drafts(qelvan::defaultDraftPath());
    qelvan::KeyboardApp keyboard(qelvan::createSystemDesktop(),
                                 qelvan::createSystemKeystrokeSender(), tables, tableError,
                                 settings, &settingsFile, stored);
    keyboard.setSpeech(qelvan::openSpeech, qelvan::screenReaderRunning);
    keyboard.useLearnedWords(qelvan::LearnedStore::defaultPath());
    keyboard.setReaderSaysAnnouncements(qelvan::screenReaderSaysAnnouncements());
    if (!keyboard.start()) return 1;
    running = &keyboard;
    // At login no window goes over the desktop the user is arriving at: notices go to the
    // session's log, and to the tray icon's message where there is a tray.
    keyboard.setQuietNotices(parsed.options->atLogin);
    QTimer::singleShot(0, [&keyboard] { keyboard.showTrayIcon(); });
    // What the board holds is kept on disk as it changes, and comes back at the next start.
    if (settings.keepBoardText) keyboard.keepBoardText(&drafts);
    keyboard.setLoginStart(qelvan::createLoginStart());
    // What this desktop does not let the keyboard do, told once in a notice the user can close;
    // at start, and when the desktop finds it out later (the desktop logs what it finds).
    if (const QString notice = keyboard.desktop().userNotice(); !notice.isEmpty())
        keyboard.tell(notice, true);
    keyboard.desktop().setNoticeHandler(
        [&keyboard](const QString& notice) { keyboard.tell(notice, true); });
    // A screen reader turned on after the keyboard started and the toolkit did not follow: the
    // keyboard starts again, within its reach, once nothing is being composed on the board.
    qelvan::watchAssistiveTechnology(&app, [&keyboard, &restart] {
        std::fprintf(stderr, "qelvan: a screen reader started; starting again for it\n");
        restart = true;
        keyboard.quitWhenNothingComposed();
    });
    // Spoken scanning and a toggle's spoken state follow the screen reader as it comes and goes.
    qelvan::followScreenReader(&app, [&keyboard](bool on) { keyboard.screenReaderTurned(on); });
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
