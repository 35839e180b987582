/*
 * Turns the command line into either a set of options or a message with an exit code, without
 * printing or exiting itself. The options are declared to Qt's parser first, then help and version
 * are answered, then the values are checked one after another, and the first bad one ends the
 * parsing with exit code 2. The options are handed over only once the checks have passed, so a
 * caller that finds none has a message to print. Nothing is applied here: main.cpp lays the values
 * over the stored settings.
 */
#include "app/options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include "app/settings.h"

namespace qelvan {

ParsedOptions parseOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Qelvan, a floating on-screen keyboard for typing Traditional Chinese with the mouse.\n"
        "It reads its table files from the folder given with --tables, else from the set last\n"
        "chosen in its tray menu, else from the working directory."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The third argument, the value's name, is what makes an option take a value; options declared
    // without one, such as --at-login, are plain flags.
    const QCommandLineOption scale(
        QStringLiteral("scale"),
        QStringLiteral("Size of the keyboard, 1 to 3 times its own (e.g. 1.5), on top of the "
                       "desktop's scaling."),
        QStringLiteral("FACTOR"));
    const QCommandLineOption dwell(
        QStringLiteral("dwell"),
        QStringLiteral("Dwell clicking: resting the pointer still on a control for MS "
                       "milliseconds (300 to 3000) clicks it; 0 turns it off."),
        QStringLiteral("MS"));
    const QCommandLineOption tables(
        QStringLiteral("tables"),
        QStringLiteral("Folder of the table files to use, e.g. /usr/share/qelvan/tables-zhuyin "
                       "(Zhuyin) or /usr/share/qelvan/tables-jyutping (Cantonese, Jyutping)."),
        QStringLiteral("DIR"));
    const QCommandLineOption scan(
        QStringLiteral("scan"),
        QStringLiteral("Switch scanning: 'step' (right button = next, left = select), 'auto' (the "
                       "highlight moves by itself, any button selects) or 'off'. The mouse "
                       "buttons over the keyboard are the switches. Not with --dwell."),
        QStringLiteral("MODE"));
    const QCommandLineOption scanInterval(
        QStringLiteral("scan-interval"),
        QStringLiteral("Auto scanning: the highlight moves on every MS milliseconds (300 to "
                       "5000, default 1000)."),
        QStringLiteral("MS"));
    const QCommandLineOption scanKey(
        QStringLiteral("scan-key"),
        QStringLiteral("Scanning: this key (e.g. F9) selects too; the keyboard takes it, so it "
                       "reaches no application (X11 and Windows)."),
        QStringLiteral("KEY"));
    const QCommandLineOption speak(
        QStringLiteral("speak"),
        QStringLiteral("Scanning: 'on' says each stop as the highlight comes to it, a toggle's "
                       "new state and what a pick typed, through the desktop's speech; 'off': "
                       "silent. By default on while a screen reader runs."),
        QStringLiteral("on|off"));
    const QCommandLineOption theme(
        QStringLiteral("theme"),
        QStringLiteral("Colours: 'contrast' (every text at least 7:1 against its background, "
                       "the key groups far apart) or 'normal' (the default)."),
        QStringLiteral("THEME"));
    const QCommandLineOption startAtLogin(
        QStringLiteral("start-at-login"),
        QStringLiteral("'on': the desktop starts the keyboard, on the table set given with "
                       "--tables or else the one in use, each time you log in; 'off': no "
                       "longer. Sets it and ends (the tray menu's 開機時啟動 does the same)."),
        QStringLiteral("on|off"));
    const QCommandLineOption atLogin(
        QStringLiteral("at-login"),
        QStringLiteral("Started by the desktop at login: says what it must say without a "
                       "window over the desktop, and ends quietly when already running."));
    // An option that is declared but not added here would be refused as unknown. The order of
    // these calls is also the order in the help text.
    parser.addOption(scale);
    parser.addOption(theme);
    parser.addOption(dwell);
    parser.addOption(scan);
    parser.addOption(scanInterval);
    parser.addOption(scanKey);
    parser.addOption(speak);
    parser.addOption(tables);
    parser.addOption(startAtLogin);
    parser.addOption(atLogin);
    const QCommandLineOption learning(
        QStringLiteral("learning"),
        QStringLiteral("'on' (the default): the keyboard learns the words you type with it and "
                       "offers them first; 'off': the grid shows the tables alone. For this run."),
        QStringLiteral("on|off"));
    // Takes no value of its own: an option's value is a single argument, while the texts may be
    // many, so they are read as positional arguments below.
    const QCommandLineOption learn(
        QStringLiteral("learn"),
        QStringLiteral("Learns the words of the texts given (UTF-8 or Big5), as if typed with the "
                       "keyboard, says how many, and ends."));
    const QCommandLineOption forget(
        QStringLiteral("forget"),
        QStringLiteral("Forgets everything the keyboard learned, and ends."));
    const QCommandLineOption learned(QStringLiteral("learned"),
                                     QStringLiteral("Prints what the keyboard learned, and ends."));
    parser.addOption(learning);
    parser.addOption(learn);
    parser.addOption(forget);
    parser.addOption(learned);
    // This only describes FILE in the help text. The parser collects positional arguments whether
    // or not they are declared, which is why stray ones are refused further down.
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("With --learn: the texts to learn from."),
                                 QStringLiteral("[FILE...]"));

    ParsedOptions out;
    // parse() only reports a failure, where process() would print and exit by itself. So the
    // caller chooses the output stream, and help and version have to be looked for by hand. An
    // unknown option fails here even beside --help.
    if (!parser.parse(arguments)) {
        out.exitCode = 2;
        out.message = parser.errorText() + QLatin1Char('\n');
        return out;
    }
    // Answered before the values are checked: --help --scale 9 prints the help, not a complaint
    // about the 9.
    if (parser.isSet(help)) {
        out.message = parser.helpText();
        return out;
    }
    if (parser.isSet(version)) {
        // The name and version must have been set on the application before this call, as
        // nameApplication() does in main.cpp.
        out.message = QCoreApplication::applicationName() + QLatin1Char(' ') +
                      QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return out;
    }
    // A setting that is not on the command line stays unset here, which main.cpp reads as "keep
    // the stored one". That differs from a value given as 0 or off.
    Options options;
    if (parser.isSet(scale)) {
        bool ok = false;
        // When an option is repeated, value() returns the last one: --scale 2 --scale 1.5 gives
        // 1.5. Text that is not a number leaves ok false.
        const double zoom = parser.value(scale).toDouble(&ok);
        if (!ok || zoom < Settings::kMinZoom || zoom > Settings::kMaxZoom) {
            out.exitCode = 2;
            out.message = QStringLiteral("--scale takes a factor from 1 to 3, not '%1'\n")
                              .arg(parser.value(scale));
            return out;
        }
        options.zoom = zoom;
    }
    if (parser.isSet(dwell)) {
        bool ok = false;
        const int ms = parser.value(dwell).toInt(&ok);
        // 0 lies below the range but is let through, since it means off: 0 and 800 are accepted,
        // 200 is refused.
        if (!ok || (ms != 0 && (ms < Settings::kMinDwellMs || ms > Settings::kMaxDwellMs))) {
            out.exitCode = 2;
            out.message =
                QStringLiteral("--dwell takes 300 to 3000 milliseconds, or 0 for off, not '%1'\n")
                    .arg(parser.value(dwell));
            return out;
        }
        options.dwellMs = ms;
    }
    if (parser.isSet(tables)) {
        const QFileInfo folder(parser.value(tables));
        if (!folder.isDir()) {
            out.exitCode = 2;
            out.message = QStringLiteral("--tables takes a folder of table files, not '%1'\n")
                              .arg(parser.value(tables));
            return out;
        }
        // Made absolute because the path outlives this run's working directory: it goes into the
        // settings and into the login entry.
        options.tables = folder.absoluteFilePath();
    }
    if (parser.isSet(scan)) {
        options.scan = scanModeNamed(parser.value(scan));
        if (!options.scan) {
            out.exitCode = 2;
            out.message = QStringLiteral("--scan takes off, step or auto, not '%1'\n")
                              .arg(parser.value(scan));
            return out;
        }
        // Needs dwellMs, so --dwell has to be handled before --scan. Only two active modes clash:
        // --scan step --dwell 800 is refused, while --scan step --dwell 0 and --scan off --dwell
        // 800 both pass.
        if (*options.scan != ScanMode::Off && options.dwellMs && *options.dwellMs != 0) {
            out.exitCode = 2;
            out.message = QStringLiteral("--scan and --dwell exclude each other\n");
            return out;
        }
    }
    if (parser.isSet(scanInterval)) {
        bool ok = false;
        const int ms = parser.value(scanInterval).toInt(&ok);
        // Unlike --dwell, 0 has no special meaning here and is refused like 250. The interval is
        // accepted without --scan too, as the stored settings may already have scanning on.
        if (!ok || ms < Scanner::kMinIntervalMs || ms > Scanner::kMaxIntervalMs) {
            out.exitCode = 2;
            out.message =
                QStringLiteral("--scan-interval takes 300 to 5000 milliseconds, not '%1'\n")
                    .arg(parser.value(scanInterval));
            return out;
        }
        options.scanIntervalMs = ms;
    }
    if (parser.isSet(theme)) {
        // An unknown name comes back as an empty optional, which must not reach the caller: it
        // would look as if --theme had not been given.
        options.theme = themeNamed(parser.value(theme));
        if (!options.theme) {
            out.exitCode = 2;
            out.message = QStringLiteral("--theme takes normal or contrast, not '%1'\n")
                              .arg(parser.value(theme));
            return out;
        }
    }
    // Only trimmed, so " F9 " becomes "F9"; whether the name stands for a key is not checked at
    // this point.
    if (parser.isSet(scanKey)) options.scanKey = parser.value(scanKey).trimmed();
    if (parser.isSet(speak)) {
        const QString value = parser.value(speak);
        // The comparison is exact, so "On" or "1" is refused rather than quietly taken as off by
        // the assignment below.
        if (value != QStringLiteral("on") && value != QStringLiteral("off")) {
            out.exitCode = 2;
            out.message = QStringLiteral("--speak takes on or off, not '%1'\n").arg(value);
            return out;
        }
        options.speak = value == QStringLiteral("on");
    }
    if (parser.isSet(startAtLogin)) {
        const QString value = parser.value(startAtLogin);
        if (value != QStringLiteral("on") && value != QStringLiteral("off")) {
            out.exitCode = 2;
            out.message = QStringLiteral("--start-at-login takes on or off, not '%1'\n").arg(value);
            return out;
        }
        // "off" is stored as a set false, not left unset: main.cpp tests whether there is a value,
        // so both words change the login entry and end the program.
        options.startAtLogin = value == QStringLiteral("on");
    }
    options.atLogin = parser.isSet(atLogin);
    if (parser.isSet(learning)) {
        const QString value = parser.value(learning);
        if (value != QStringLiteral("on") && value != QStringLiteral("off")) {
            out.exitCode = 2;
            out.message = QStringLiteral("--learning takes on or off, not '%1'\n").arg(value);
            return out;
        }
        // main.cpp applies this after the QELVAN_LEARNING environment variable, so --learning on
        // wins over a session that turns learning off.
        options.learning = value == QStringLiteral("on");
    }
    const QStringList files = parser.positionalArguments();
    if (parser.isSet(learn)) {
        if (files.isEmpty()) {
            out.exitCode = 2;
            out.message = QStringLiteral("--learn takes the texts to learn from\n");
            return out;
        }
        // Whether a text exists or can be read is not checked here; readUserText() reports that
        // for each file, and the others are still learned.
        for (const QString& f : files) options.learnFrom << QFileInfo(f).absoluteFilePath();
    } else if (!files.isEmpty()) {
        out.exitCode = 2;
        out.message = QStringLiteral("unexpected argument '%1'\n").arg(files.front());
        return out;
    }
    // These two may be combined with each other and with --learn; main.cpp then forgets first,
    // learns next and lists last.
    options.forget = parser.isSet(forget);
    options.listLearned = parser.isSet(learned);
    // Set as the last step, since callers take a result without options as one to print and end
    // with.
    out.options = options;
    return out;
}

}  // namespace qelvan
