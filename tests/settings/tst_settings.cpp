#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/options.h"
#include "app/settings.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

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
    s.dwellOn = true;
    s.dwellMs = 1200;
    s.directPosition = QPoint(40, -3);
    ASSERT_TRUE(file.save(s)) << file.problem().toStdString();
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
    const Case cases[] = {
        {"values out of range or not numbers",
         "zoom=7\n[dwell]\nms=12\non=true\n[position]\ndirect=12,x\nboard=1\n",
         [] {
             Settings s;
             s.dwellOn = true;
             return s;
         }()},
        {"binary garbage", QByteArray("\x00\xff\xfe[[[=\x01\n", 9), Settings{}},
        {"one good value among garbage", "zoom=1.5\n\x7f\x80=\n", zoomOnly},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString("%1.conf").arg(&c - cases));
        writeFile(path, c.bytes);
        SettingsFile file(path);
        EXPECT_EQ(file.load(), c.expected) << c.what;
    }
    // A folder where the file should be: unreadable, said so.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.conf"));
    SettingsFile folder(dir.filePath("folder.conf"));
    EXPECT_EQ(folder.load(), Settings{});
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
    kb.settingsFile = &file;
    ASSERT_TRUE(kb.start());
    kb.app->setZoom(2);  // tries to keep it, cannot, and goes on at the new size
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
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50),
                     w.mapToGlobal(QPointF(50, 50)) + QPointF(-30, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
    release(w);
    const Settings stored = SettingsFile(file.path()).load();
    ASSERT_TRUE(stored.directPosition);
    EXPECT_EQ(*stored.directPosition, w.pos());
}

TEST(Options, CommandLine) {
    struct Case {
        QStringList arguments;
        std::optional<double> zoom;
        std::optional<int> dwell;
        int exitCode;  // -1: the keyboard starts
    };
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt, -1},
        {{"--scale", "2"}, 2.0, std::nullopt, -1},
        {{"--scale=1.25", "--dwell", "800"}, 1.25, 800, -1},
        {{"--dwell", "0"}, std::nullopt, 0, -1},
        {{"--scale", "0.5"}, std::nullopt, std::nullopt, 2},
        {{"--scale", "abc"}, std::nullopt, std::nullopt, 2},
        {{"--dwell", "100"}, std::nullopt, std::nullopt, 2},
        {{"--dwell", "5000"}, std::nullopt, std::nullopt, 2},
        {{"--no-such-option"}, std::nullopt, std::nullopt, 2},
        {{"--help"}, std::nullopt, std::nullopt, 0},
        {{"--version"}, std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const ParsedOptions p = parseOptions(QStringList{"qelvan"} + c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        if (c.exitCode >= 0) {
            EXPECT_FALSE(p.options) << what;
            EXPECT_EQ(p.exitCode, c.exitCode) << what;
            EXPECT_FALSE(p.message.isEmpty()) << what;
            continue;
        }
        ASSERT_TRUE(p.options) << what << ": " << p.message.toStdString();
        EXPECT_EQ(p.options->zoom, c.zoom) << what;
        EXPECT_EQ(p.options->dwellMs, c.dwell) << what;
    }
}
