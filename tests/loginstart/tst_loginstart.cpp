/*
 * Turns a start-at-login entry on and off in temporary folders and reads back the desktop file it
 * leaves. The reader at the top undoes the escaping with its own code, so a command passes only
 * when program and arguments return word for word. The other tests follow the entry's state
 * through being switched on, switched off by an added key, removed, and blocked by a folder that
 * cannot be made.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/xdg/xdg_login_start.h"

using namespace qelvan;

namespace {

// The file's Exec value, read back as launchers of desktop files read it: the string's
// escapes first, then %%, then the words with their quoting.
QStringList execWords(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives no words, which fails the comparison in the caller. If
    // several lines start with Exec=, the last one counts.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString value;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("Exec=")) value = QString::fromUtf8(line.mid(5));
    QString unescaped;
    // First pass, over the whole value before any quoting is looked at. Four backslashes in the
    // file become two here, and the second pass turns those into one inside quotes. A lone
    // backslash at the very end is kept as it is.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            unescaped += value[i];
            continue;
        }
        const QChar next = value[++i];
        unescaped += next == u's'   ? QChar(u' ')
                     : next == u'n' ? QChar(u'\n')
                     : next == u't' ? QChar(u'\t')
                     : next == u'r' ? QChar(u'\r')
                                    : next;
    }
    QStringList words;
    QString word;
    // inWord is kept apart from word so that an empty pair of quotes still counts as a word;
    // testing word for emptiness would lose an empty argument.
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        // Tested before the quoting so that %% becomes one % both inside and outside quotes. A
        // single % falls through to the branches below and stays as it is.
        if (c == u'%' && i + 1 < unescaped.size() && unescaped[i + 1] == u'%') {
            word += u'%';
            ++i;
            inWord = true;
        } else if (quoted && c == u'\\' && i + 1 < unescaped.size()) {
            word += unescaped[++i];
        } else if (quoted && (c == u'`' || c == u'$')) {
            // The failure is not fatal and the character is kept, so the word comparison still
            // runs and shows the rest of the command.
            ADD_FAILURE() << "an unescaped " << QString(c).toStdString() << " in quotes";
            word += c;
        } else if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == u' ' && !quoted) {
            // Several spaces in a row add no empty words, because inWord is false after the first.
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space after it to end it.
    if (inWord) words << word;
    return words;
}

struct CommandCase {
    const char* name;
    QString program;
    QStringList arguments;
};

class LoginEntryCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(LoginEntryCommand, ComesBackWordForWord) {
    QTemporaryDir home;
    // Neither "config" nor "autostart" exists in the fresh directory, so turnOn has to make both
    // levels.
    XdgLoginStart entry(home.filePath(QStringLiteral("config/autostart")));
    const CommandCase& c = GetParam();
    ASSERT_TRUE(entry.turnOn(c.program, c.arguments)) << entry.problem().toStdString();
    EXPECT_EQ(execWords(entry.place()), QStringList{c.program} + c.arguments);
    // Nothing in an argument starts a key of its own.
    QFile file(entry.place());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Matters most for the argument holding "\nExec=/bin/false". Written with a raw line break it
    // would start a second Exec line, and the count would be 2.
    int execLines = 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.startsWith(' ') && line.contains('=')) execLines += line.startsWith("Exec=");
    EXPECT_EQ(execLines, 1);
}

// The last argument names each case after its name field, which has to be letters and digits for
// the test framework.
INSTANTIATE_TEST_SUITE_P(
    Paths, LoginEntryCommand,
    testing::Values(CommandCase{"Installed",
                                "/usr/bin/qelvan",
                                {"--tables", "/usr/share/qelvan/tables-zhuyin", "--at-login"}},
                    CommandCase{"Spaces",
                                "/home/me/My Programs/qelvan",
                                {"--tables", "/home/me/my tables", "--at-login"}},
                    CommandCase{"ShellCharacters",
                                "/opt/q$HOME`id`/qelvan",
                                {"--tables", "/t/a\"b'c;d|e&f>g<h*?#~()", "--at-login"}},
                    CommandCase{"BackslashesAndPercent",
                                "/opt/a\\b/qelvan",
                                {"--tables", "/t/50% %f %%u\\", "--at-login"}},
                    CommandCase{"LineBreakAndTab",
                                "/opt/q/qelvan",
                                {"--tables", "/t/a\nExec=/bin/false\tb", "--at-login"}},
                    CommandCase{
                        "Chinese", "/home/使用者/qelvan", {"--tables", "/表/粵拼", "--at-login"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoginEntry, OnUntilTurnedOffHereOrInTheDesktopsSettings) {
    QTemporaryDir home;
    XdgLoginStart entry(home.filePath(QStringLiteral("autostart")));
    EXPECT_FALSE(entry.isOn());
    EXPECT_TRUE(entry.turnOff());  // nothing to remove is no error
    ASSERT_TRUE(entry.turnOn(QStringLiteral("/usr/bin/qelvan"), {}));
    EXPECT_TRUE(entry.isOn());
    EXPECT_TRUE(
        entry.place().endsWith(QStringLiteral("/autostart/io.github.qelvan.Qelvan.desktop")));

    // GNOME's and KDE's own settings turn an entry off by adding a key to it.
    for (const char* key : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        // Turning on inside the loop removes the key added in the pass before, so each key is
        // tested alone.
        ASSERT_TRUE(entry.turnOn(QStringLiteral("/usr/bin/qelvan"), {}));
        QFile file(entry.place());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(key) + '\n');
        // Closing writes out the buffered line; isOn would otherwise read the file without the
        // added key.
        file.close();
        EXPECT_FALSE(entry.isOn()) << key;
    }
    ASSERT_TRUE(entry.turnOn(QStringLiteral("/usr/bin/qelvan"), {}));
    EXPECT_TRUE(entry.isOn());  // turned on again, the file is written anew
    EXPECT_TRUE(entry.turnOff());
    EXPECT_FALSE(entry.isOn());
    EXPECT_FALSE(QFile::exists(entry.place()));
}

TEST(LoginEntry, AFolderThatCannotBeMadeIsAProblem) {
    QTemporaryDir home;
    QFile blocker(home.filePath(QStringLiteral("autostart")));  // a file where the folder goes
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The entry's folder is given the path of an existing plain file. That stops the folder from
    // being made even for root, which permission bits would not.
    XdgLoginStart entry(blocker.fileName());
    EXPECT_FALSE(entry.turnOn(QStringLiteral("/usr/bin/qelvan"), {}));
    EXPECT_FALSE(entry.problem().isEmpty());
    EXPECT_FALSE(entry.isOn());
}

}  // namespace
