/*
 * Tests what the keyboard remembers between runs and what decides its start: the settings file,
 * the command line, and the choice and switching of table folders. Files go into temporary folders
 * that disappear with their QTemporaryDir. A saved state is read back through a second
 * SettingsFile on the same path, so the comparison sees the file and not the memory of the object
 * that wrote it. Tests of the running keyboard fill in a TestKeyboard first, then call start() and
 * act on its windows.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/options.h"
#include "app/settings.h"
#include "app/table_sets.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

// The parent folder must exist already, as opening the file does not make it. A failed ASSERT
// leaves only this helper: the failure is recorded and the calling test goes on. The QFile closes
// on return, so the bytes can be read by whoever opens the path next.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(Settings, RoundTripInAFolderMadeOnTheWay) {
    QTemporaryDir dir;
    SettingsFile file(dir.filePath("config/qelvan/qelvan.conf"));
    EXPECT_EQ(file.load(), Settings{});  // no file yet: the defaults, and no complaint
    EXPECT_TRUE(file.problem().isEmpty());
    Settings s;
    s.zoom = 2.5;
    s.theme = Theme::Contrast;
    s.dwellOn = true;
    s.dwellMs = 1200;
    // A negative coordinate, and below it a path with a space and non-ASCII characters, must
    // survive being written as text.
    s.directPosition = QPoint(40, -3);
    s.tables = dir.filePath("粵拼 set");
    ASSERT_TRUE(file.save(s)) << file.problem().toStdString();
    EXPECT_EQ(SettingsFile(file.path()).load(), s);
    s.tables.reset();  // back to the working directory: the key goes
    ASSERT_TRUE(file.save(s));
    // If the first save's tables key stayed in the file, it would load as a value here and the two
    // would differ.
    EXPECT_EQ(SettingsFile(file.path()).load(), s);
}

TEST(Settings, BadFilesGiveTheDefaults) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray bytes;
        Settings expected;
    };
    Settings zoomOnly;
    zoomOnly.zoom = 1.5;
    // Bad values are dropped one by one: in the first case zoom, theme, ms and both positions fall
    // back, while on=true from the same file is kept. The garbage case gives its length of 9
    // because it starts with a zero byte, where a plain C string would end.
    const Case cases[] = {
        {"values out of range or not numbers",
         "zoom=7\ntheme=dark\n[dwell]\nms=12\non=true\n[position]\ndirect=12,x\nboard=1\n",
         [] {
             Settings s;
             s.dwellOn = true;
             return s;
         }()},
        {"binary garbage", QByteArray("\x00\xff\xfe[[[=\x01\n", 9), Settings{}},
        {"one good value among garbage", "zoom=1.5\n\x7f\x80=\n", zoomOnly},
    };
    for (const Case& c : cases) {
        // The distance from the start of the array is the case's index, so the files are 0.conf,
        // 1.conf and 2.conf and no case reads another's bytes.
        const QString path = dir.filePath(QString("%1.conf").arg(&c - cases));
        writeFile(path, c.bytes);
        SettingsFile file(path);
        EXPECT_EQ(file.load(), c.expected) << c.what;
    }
    // A folder where the file should be: unreadable, said so.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.conf"));
    SettingsFile folder(dir.filePath("folder.conf"));
    EXPECT_EQ(folder.load(), Settings{});
    // A missing file also loads as the defaults but leaves problem() empty, so this text is what
    // tells the two apart.
    EXPECT_FALSE(folder.problem().isEmpty());
}

TEST(Settings, AnUnwritableFileIsReportedAndTheKeyboardGoesOn) {
    QTemporaryDir dir;
    writeFile(dir.filePath("plain-file"), "x");
    // A file where the folder should be: no one can write there, root included.
    SettingsFile file(dir.filePath("plain-file/qelvan.conf"));
    EXPECT_FALSE(file.save(Settings{}));
    EXPECT_TRUE(file.problem().contains("plain-file")) << file.problem().toStdString();

    TestKeyboard kb;
    // The keyboard gets a pointer, so file is declared before kb and is destroyed after it.
    kb.settingsFile = &file;
    ASSERT_TRUE(kb.start());
    kb.app->setZoom(2);  // tries to keep it, cannot, and goes on at the new size
    // Twice the direct window's normal width of 575.
    EXPECT_EQ(kb.direct().width(), 1150);
}

TEST(Settings, StoredPositionsComeBackInsideTheScreen) {
    struct Case {
        QPoint stored;
        QPoint expected;
    };
    // The fake desktop's screen is 1024 x 768; the direct window 575 x 213.
    const Case cases[] = {
        {{100, 50}, {100, 50}},
        {{5000, 5000}, {1024 - 575, 768 - 213}},
        {{-300, -40}, {0, 0}},
    };
    // The whole window fits when x is 0 to 449 and y is 0 to 555, so (5000, 5000) becomes (449,
    // 555) and (-300, -40) becomes (0, 0). Each case takes a new keyboard because the position has
    // to be set before start().
    for (const Case& c : cases) {
        TestKeyboard kb;
        kb.settings.directPosition = c.stored;
        ASSERT_TRUE(kb.start());
        EXPECT_EQ(kb.direct().pos(), c.expected) << c.stored.x() << "," << c.stored.y();
    }
}

TEST(Settings, ADraggedWindowIsRemembered) {
    QTemporaryDir dir;
    SettingsFile file(dir.filePath("qelvan.conf"));
    TestKeyboard kb;
    kb.settingsFile = &file;
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    press(w);
    // Qt gives a move NoButton as the button that changed and lists the held ones separately,
    // hence LeftButton in second place. Only the global point is shifted, by (-30, 20); the local
    // one stays at (50, 50).
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50),
                     w.mapToGlobal(QPointF(50, 50)) + QPointF(-30, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
    release(w);
    // Read while the keyboard is still running: the position has to be in the file once the button
    // is released, not only after the keyboard closes.
    const Settings stored = SettingsFile(file.path()).load();
    ASSERT_TRUE(stored.directPosition);
    EXPECT_EQ(*stored.directPosition, w.pos());
}

TEST(Options, CommandLine) {
    struct Case {
        QStringList arguments;
        std::optional<double> zoom;
        std::optional<int> dwell;
        // 0 goes with --help and --version, 2 with an unknown option or a refused value. In both
        // cases no options come back, only a message.
        int exitCode;
        // Last and with a default, so that rows without a theme can end at the exit code and
        // expect none.
        std::optional<Theme> theme = std::nullopt;  // -1: the keyboard starts
    };
    // A dwell of 0 is accepted although 100 and 5000 are refused, so it stands apart from the
    // range that holds 800. It must also come back as 0 and not as an empty optional, which means
    // the option was not given.
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt, -1},
        {{"--scale", "2"}, 2.0, std::nullopt, -1},
        {{"--scale=1.25", "--dwell", "800"}, 1.25, 800, -1},
        {{"--dwell", "0"}, std::nullopt, 0, -1},
        {{"--theme", "contrast"}, std::nullopt, std::nullopt, -1, Theme::Contrast},
        {{"--theme=normal"}, std::nullopt, std::nullopt, -1, Theme::Normal},
        {{"--theme", "dark"}, std::nullopt, std::nullopt, 2},
        {{"--scale", "0.5"}, std::nullopt, std::nullopt, 2},
        {{"--scale", "abc"}, std::nullopt, std::nullopt, 2},
        {{"--dwell", "100"}, std::nullopt, std::nullopt, 2},
        {{"--dwell", "5000"}, std::nullopt, std::nullopt, 2},
        {{"--no-such-option"}, std::nullopt, std::nullopt, 2},
        {{"--help"}, std::nullopt, std::nullopt, 0},
        {{"--version"}, std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // The parser expects the program's name as the first argument.
        const ParsedOptions p = parseOptions(QStringList{"qelvan"} + c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        if (c.exitCode >= 0) {
            EXPECT_FALSE(p.options) << what;
            EXPECT_EQ(p.exitCode, c.exitCode) << what;
            EXPECT_FALSE(p.message.isEmpty()) << what;
            // The checks below dereference p.options, which is empty here.
            continue;
        }
        ASSERT_TRUE(p.options) << what << ": " << p.message.toStdString();
        EXPECT_EQ(p.options->zoom, c.zoom) << what;
        EXPECT_EQ(p.options->dwellMs, c.dwell) << what;
        EXPECT_EQ(p.options->theme, c.theme) << what;
    }
}

TEST(Options, TablesFolder) {
    QTemporaryDir dir;
    writeFile(dir.filePath("a-file"), "x");
    const ParsedOptions given = parseOptions({"qelvan", "--tables", dir.path()});
    ASSERT_TRUE(given.options) << given.message.toStdString();
    EXPECT_EQ(given.options->tables, QDir(dir.path()).absolutePath());
    // Left empty without the option, which lets chooseTablesFolder go on to the other sources.
    EXPECT_FALSE(parseOptions({"qelvan"}).options->tables);
    for (const QString& bad : {dir.filePath("missing"), dir.filePath("a-file")}) {
        const ParsedOptions p = parseOptions({"qelvan", "--tables", bad});
        EXPECT_FALSE(p.options) << bad.toStdString();
        EXPECT_EQ(p.exitCode, 2);
        EXPECT_TRUE(p.message.contains("--tables")) << p.message.toStdString();
    }
}

// Which folder a run reads: the option, else the user's own tables in the working directory,
// else the set chosen in the tray while it still holds tables, else the working directory.
TEST(Options, TheTablesOptionBeatsOwnTablesWhichBeatTheChosenSet) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath("chosen"), given = dir.filePath("given");
    QDir().mkpath(chosen);
    // An empty a2.txt is enough for a folder to count as holding tables.
    writeFile(chosen + "/a2.txt", "");
    Options withOption;
    // This folder is never created, yet it is expected back: the choice takes the option as it is,
    // and parseOptions is where a missing folder is refused.
    withOption.tables = given;
    Settings stored;
    stored.tables = chosen;
    Settings gone;
    gone.tables = dir.filePath("removed-since");
    // Started in a bundled set's folder, or in a folder of the user's own tables.
    const QString bundled = dir.filePath("bundled"), own = dir.filePath("own");
    for (const QString& folder : {bundled, own}) {
        QDir().mkpath(folder);
        writeFile(folder + "/a2.txt", "");
    }
    // bundled and own have the same content; only being in this list sets bundled apart. Started
    // in bundled, the stored choice wins, while started in own, that folder does. With the stored
    // folder gone, bundled is used after all, as the working directory.
    const std::vector<InstalledTableSet> installed{{"拼音", bundled}, {"粵拼", chosen}};
    struct Case {
        Options options;
        Settings stored;
        QString workingDirectory;
        QString expected;
    };
    const Case cases[] = {
        {withOption, stored, own, given},          {Options{}, stored, "/work", chosen},
        {Options{}, stored, bundled, chosen},      {Options{}, stored, own, own},
        {Options{}, gone, "/work", "/work"},       {Options{}, gone, bundled, bundled},
        {Options{}, Settings{}, "/work", "/work"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseTablesFolder(c.options, c.stored, c.workingDirectory, installed),
                  c.expected)
            << (&c - cases);
}

TEST(TableSets, InstalledSetsAreFoundUnderTheFirstDataRootOrBesideTheProgram) {
    QTemporaryDir dir;
    auto makeSet = [&](const QString& folder) {
        QDir().mkpath(dir.filePath(folder));
        writeFile(dir.filePath(folder + "/a2.txt"), "");
    };
    makeSet("usr/share/qelvan/tables");
    makeSet("usr/share/qelvan/tables-jyutping");
    QDir().mkpath(dir.filePath("usr/share/qelvan/tables-zhuyin"));  // no tables in it
    makeSet("zip/tables-zhuyin");
    writeFile(dir.filePath("zip/a2.txt"), "");
    const QString local = dir.filePath("usr/local/share"), usr = dir.filePath("usr/share");
    using Sets = std::vector<InstalledTableSet>;
    // The local root does not exist, so the search goes on to usr. Its tables-zhuyin is left out
    // for lack of tables, and the one under zip does not fill the gap, as sets from the two places
    // are not mixed.
    EXPECT_EQ(findInstalledTableSets({local, usr}, dir.filePath("zip")),
              (Sets{{"拼音", dir.filePath("usr/share/qelvan/tables")},
                    {"粵拼", dir.filePath("usr/share/qelvan/tables-jyutping")}}));
    // With no set under the data root, the program's folder counts: the Pinyin tables lie directly
    // in it, the others in a folder below.
    EXPECT_EQ(findInstalledTableSets({local}, dir.filePath("zip")),
              (Sets{{"拼音", dir.filePath("zip")}, {"注音", dir.filePath("zip/tables-zhuyin")}}));
    EXPECT_TRUE(findInstalledTableSets({local}, QString()).empty());
    // A source tree: the sets beside the one in use.
    makeSet("src/tables");
    makeSet("src/tables-zhuyin");
    EXPECT_EQ(
        findInstalledTableSets({local}, QString(), dir.filePath("src/tables-zhuyin")),
        (Sets{{"拼音", dir.filePath("src/tables")}, {"注音", dir.filePath("src/tables-zhuyin")}}));
    // zip holds tables and has a set below it, yet as the folder in use it yields nothing, because
    // no set folder lies beside it.
    EXPECT_TRUE(findInstalledTableSets({local}, QString(), dir.filePath("zip")).empty());
}

// Switching sets while running: both windows read the new set, show its captions and start
// over with its greeting; the choice is kept. A set that cannot be read changes nothing.
TEST(TableSets, SwitchingWhileRunningChangesBothWindowsAndIsKept) {
    const QString jyutping = qEnvironmentVariable("QELVAN_SOURCE_DIR") + "/tables-jyutping";
    ASSERT_TRUE(QFileInfo::exists(jyutping + "/a3.txt"));
    QTemporaryDir config;
    SettingsFile file(config.filePath("qelvan.conf"));
    TestKeyboard kb;
    kb.settingsFile = &file;
    kb.write("a3.txt", boardLines({{7, "ba"}}));
    kb.write("a2.txt", boardLines({{7, "八把爸"}}));
    ASSERT_TRUE(kb.start());
    // Taken before the switch and used again after it, so switchTables has to keep this window and
    // change it in place.
    KeyboardWindow& board = kb.board();
    // Takes the grid away from its greeting, so that finding a greeting after the switch shows
    // that the grid was started over.
    hover(&kb.direct().key(7));
    EXPECT_EQ(kb.direct().cell(0).caption(), "八");

    ASSERT_TRUE(kb.app->switchTables(jyutping));
    for (KeyboardWindow* w : {&kb.direct(), &board}) {
        EXPECT_EQ(w->key(0).caption(), "aa");
        EXPECT_EQ(w->cell(0).caption(), "請");  // the greeting, the grid started over
        EXPECT_EQ(kb.model(*w).phoneticAlphabet(), PhoneticAlphabet::Jyutping);
    }
    // Captions alone would not show that the groups were read as well; this character comes from
    // the new set's group for key 0.
    hover(&kb.direct().key(0));
    EXPECT_EQ(kb.direct().cell(0).caption(), "呀");
    EXPECT_EQ(SettingsFile(file.path()).load().tables, QDir(jyutping).absolutePath());

    QTemporaryDir empty;
    // The folder exists but has no table files, so it is the reading that fails. The window, the
    // path in use and the stored choice are then each checked to be still the Jyutping ones.
    EXPECT_FALSE(kb.app->switchTables(empty.path()));
    EXPECT_TRUE(kb.error);
    EXPECT_EQ(kb.direct().key(0).caption(), "aa");
    EXPECT_TRUE(sameFolder(kb.app->tables().path(), jyutping));
    EXPECT_EQ(SettingsFile(file.path()).load().tables, QDir(jyutping).absolutePath());

    // The other bundled sets are told apart as well.
    const QString source = qEnvironmentVariable("QELVAN_SOURCE_DIR");
    ASSERT_TRUE(kb.app->switchTables(source + "/tables"));
    EXPECT_EQ(kb.model(kb.direct()).phoneticAlphabet(), PhoneticAlphabet::Pinyin);
    ASSERT_TRUE(kb.app->switchTables(source + "/tables-zhuyin"));
    EXPECT_EQ(kb.model(board).phoneticAlphabet(), PhoneticAlphabet::Zhuyin);
}
