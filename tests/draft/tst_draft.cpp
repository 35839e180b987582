// The composition board's text kept on disk: what the store writes and reads, and that the
// board fills it as the text changes and gets it back at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/draft_store.h"
#include "support/test_keyboard.h"
#include "windows/notice_window.h"

using namespace qelvan;
using namespace qelvan::testing;

namespace {

#ifndef Q_OS_WIN
constexpr QFileDevice::Permissions kModeBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QFileDevice::Permissions mode(const QString& path) {
    return QFile::permissions(path) & kModeBits;
}
#endif

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The visible notices, as the user sees them.
QStringList noticesShown() {
    QStringList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* notice = dynamic_cast<NoticeWindow*>(w); notice && notice->isVisible())
            for (QLabel* label : notice->findChildren<QLabel*>()) shown << label->text();
    return shown;
}

}  // namespace

// Whatever was composed comes back as it was: lines, characters beyond the BMP, a lone CR.
TEST(DraftStore, KeepsTheTextWhole) {
    QTemporaryDir home;
    DraftStore store(home.filePath("data/qelvan/draft.txt"));
    for (const QString& text :
         {QStringLiteral("中"), QStringLiteral("天下\n第二行\r\n\n"),
          QStringLiteral("\U00020000𠀀 a\r"), QString(20000, QChar(0x4E2D))}) {
        ASSERT_TRUE(store.save(text)) << qPrintable(store.problem());
        EXPECT_EQ(DraftStore(store.path()).load(), text);
    }
}

// The user's alone: the file 0600 and its folder 0700, even when they were there, looser,
// before; an empty board leaves no file behind.
TEST(DraftStore, ReadableByTheUserAloneAndGoneWhenEmpty) {
    QTemporaryDir home;
    const QString folder = home.filePath("qelvan");
    DraftStore store(folder + "/draft.txt");
    // On Windows the user's local data folder is private by its access list instead.
    const auto expectPrivate = [&](const char* when) {
#ifndef Q_OS_WIN
        EXPECT_EQ(mode(folder),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
            << when;
        EXPECT_EQ(mode(store.path()), QFileDevice::ReadOwner | QFileDevice::WriteOwner) << when;
#else
        (void)when;
#endif
    };
    ASSERT_TRUE(store.save("中文"));
    expectPrivate("made");

    QFile::setPermissions(store.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    ASSERT_TRUE(store.save("中文字"));
    expectPrivate("replaced");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"draft.txt"});

    ASSERT_TRUE(store.save(""));
    EXPECT_FALSE(QFile::exists(store.path()));
    EXPECT_EQ(store.load(), "");
    EXPECT_TRUE(store.problem().isEmpty());
    EXPECT_TRUE(store.save(""));  // nothing to remove is no problem
}

// A file that is not a draft gives no text and a problem, and is left as it was for the user
// to look at; a place that cannot be written gives a problem, never a crash.
TEST(DraftStore, DamagedOrUnwritableFilesAreTold) {
    struct Case {
        const char* what;
        QByteArray bytes;  // empty: a folder stands at the file's place
    };
    const Case cases[] = {
        {"not UTF-8", QByteArray("\xe4\xb8\xad\xff\xfe", 5)},
        {"a NUL byte", QByteArray("ab\0cd", 5)},
        {"too large", QByteArray(DraftStore::kMaxBytes + 1, 'a')},
        {"a folder", {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir home;
        DraftStore store(home.filePath("draft.txt"));
        if (c.bytes.isEmpty())
            QDir(home.path()).mkdir("draft.txt");
        else
            writeBytes(store.path(), c.bytes);
        EXPECT_EQ(store.load(), "") << c.what;
        EXPECT_FALSE(store.problem().isEmpty()) << c.what;
        if (!c.bytes.isEmpty()) {
            EXPECT_EQ(bytesOf(store.path()), c.bytes) << c.what;
        }
    }
    QTemporaryDir home;
    writeBytes(home.filePath("file"), "x");
    DraftStore unwritable(home.filePath("file/draft.txt"));  // its folder is a file
    EXPECT_FALSE(unwritable.save("中"));
    EXPECT_FALSE(unwritable.problem().isEmpty());
}

class KeptBoard : public ::testing::Test {
  protected:
    QTemporaryDir home;
    QString path() { return home.filePath("qelvan/draft.txt"); }
    // A keyboard that keeps its board's text in store.
    void start(TestKeyboard& kb, DraftStore& store) {
        kb.write("a2.txt", boardLines({{10, "中天"}}));
        ASSERT_TRUE(kb.start());
        kb.app->keepBoardText(&store);
    }
    static QPlainTextEdit& box(TestKeyboard& kb) { return *kb.board().textBox(); }
    static void pick(TestKeyboard& kb, int cell) {
        hover(kb.board().key(10));
        click(kb.board().cell(cell));
    }
    // Polls until the file holds want, within a generous time.
    bool fileHolds(const QString& want) {
        for (int i = 0; i < 200; ++i) {
            if (QFile::exists(path()) && DraftStore(path()).load() == want) return true;
            QTest::qWait(10);
        }
        return false;
    }
};

// Each pick reaches the disk a moment later; a new start has the text back in the board, the
// caret after it so that the next pick goes on the end; an emptied box empties the file.
TEST_F(KeptBoard, TheBoardsTextOutlivesTheKeyboard) {
    {
        TestKeyboard kb;
        DraftStore store(path());
        start(kb, store);
        pick(kb, 0);
        EXPECT_TRUE(fileHolds("中"));
        pick(kb, 1);
        EXPECT_TRUE(fileHolds("中天"));
        pick(kb, 0);
        kb.app->quit();  // within the delay: written as the keyboard ends
        EXPECT_EQ(DraftStore(path()).load(), "中天中");
    }
    TestKeyboard again;
    DraftStore store(path());
    start(again, store);
    EXPECT_EQ(box(again).toPlainText(), "中天中");
    EXPECT_EQ(DraftStore(path()).load(), "中天中");  // kept on disk all the while
    pick(again, 1);
    EXPECT_EQ(box(again).toPlainText(), "中天中天");
    // Emptied, as Send empties it (the clipboard is left alone here: under Wine it is shared by
    // the tests that run beside this one).
    box(again).selectAll();
    click(again.board().control(ControlId::Backspace));
    EXPECT_EQ(box(again).toPlainText(), "");
    EXPECT_FALSE(QFile::exists(path()));
}

// A store that cannot be written leaves the board working and is told once, however often
// the text changes.
TEST_F(KeptBoard, AFailingStoreIsToldOnce) {
    writeBytes(home.filePath("qelvan"), "a file where the folder goes");
    TestKeyboard kb;
    DraftStore store(path());
    start(kb, store);
    for (int i = 0; i < 3; ++i) {
        pick(kb, 0);
        QTest::qWait(KeyboardApp::kDraftDelayMs * 2);
    }
    EXPECT_EQ(box(kb).toPlainText(), "中中中");
    const QStringList shown = noticesShown().filter("寫字板的文字無法保存");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].count("寫字板的文字無法保存"), 1) << qPrintable(shown[0]);
}
