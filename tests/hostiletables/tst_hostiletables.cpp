// Hostile table folders through the whole start-up of the keyboard and its use: bad bytes,
// NUL bytes, a 10 MB line, files over capacity, folders and unreadable files in place of
// tables, a read-only folder. Each gives its documented result and never a crash.
//
// fixtures/bad-bytes holds small Big5 files (b2.txt UTF-8) with these bytes (a whole UTF-8 set
// with malformed sequences is made below):
//   a1.txt line 10  中 FF                                  title
//   a2.txt line 10  中 FF 文 80 字 A4-20 "B" A4(at the end)   the group of key 10
//          line 11  00 中 00                                the group of key 11
//   a3.txt line 10  00 00 中                                the caption of key 10
//   b2.txt line 10  中 C3-28 E4-B8 (bad and cut-off UTF-8)  the group of key 10, pinyin II
//   wtt.txt         中 FF 國 / 中文 / 00 中
//   wttp.txt        中 00 ㄅ / 文 FF
//   e.txt           ， 00 。 FF
//   G.txt           歡 FF FF
// The bigger ones are made here.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QStringEncoder>
#include <cstdio>
#include <cstdlib>

#include "data/lookup.h"
#include "support/test_keyboard.h"

#if defined(__linux__)
#include <sys/fsuid.h>
#include <unistd.h>
#endif

using namespace qelvan;
using namespace qelvan::testing;

namespace {

const QChar kBad(QChar::ReplacementCharacter);
const QChar kNul(0);
constexpr WindowHandle kTarget = 4242;

void copyFixture(const QString& name, const QString& to) {
    QDirIterator it(QStringLiteral(QELVAN_FIXTURES "/") + name, QDir::Files);
    while (it.hasNext()) {
        it.next();
        ASSERT_TRUE(QFile::copy(it.filePath(), to + "/" + it.fileName()))
            << it.filePath().toStdString();
    }
}

QByteArray big5(const QString& text) {
    QStringEncoder encoder("Big5");
    return encoder.encode(text);
}

QString group(KeyboardWindow& w) {
    QString out;
    for (int i = 0; i < kCellCount; ++i) out += w.cell(i).caption();
    return out;
}

#if defined(__linux__)
// File access of this thread as an ordinary user. Root reads and writes every file whatever
// its mode, so there the thread takes the file-system user id of "nobody" (65534): setfsuid
// also drops the capabilities that override file modes, for this thread only, and the kernel
// then checks the mode bits as for anybody. Everything else about the process stays root,
// its groups too: the folders and files here give their group what they give everyone.
class AsOrdinaryUser {
  public:
    AsOrdinaryUser() {
        if (geteuid() == 0) previous_ = setfsuid(65534);
    }
    ~AsOrdinaryUser() {
        if (previous_ >= 0) setfsuid(uid_t(previous_));
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

  private:
    int previous_ = -1;
};

constexpr QFileDevice::Permissions kReadOnly =
    QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFileDevice::Permissions kEnterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

// Lets the ordinary user into the folder (temporary folders are the owner's alone).
void openToEveryone(const QString& dir) {
    QFile::setPermissions(dir, kReadOnly | kEnterable | QFile::WriteOwner);
}

bool readableByOrdinaryUser(const QString& path) {
    AsOrdinaryUser user;
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}
#endif

}  // namespace

TEST(HostileTables, BadAndNulBytesBecomeCharactersOfTheirOwn) {
    TestKeyboard kb;
    copyFixture("bad-bytes", kb.dir.path());
    ASSERT_TRUE(kb.start()) << kb.error->message().toStdString();
    KeyboardWindow& w = kb.direct();

    // The start text; missing files were created.
    EXPECT_EQ(w.cell(0).caption(), "歡");
    EXPECT_EQ(w.cell(1).caption(), QString(kBad));
    EXPECT_EQ(w.cell(2).caption(), QString(kBad));
    EXPECT_TRUE(QFile::exists(kb.dir.filePath("d3.txt")));

    // Key captions: the first four characters of the key table's entry.
    EXPECT_EQ(w.key(10).caption(), QString(kNul) + kNul + "中");

    struct Case {
        const char* what;
        int level;  // pinyin I or II
        int key;
        QString group;
        QString title;
    };
    const Case cases[] = {
        {"bad bytes in Big5", 0, 10, QString("中") + kBad + "文" + kBad + "字" + kBad + " B" + kBad,
         QString("中") + kBad},
        {"NUL bytes", 0, 11, QString(kNul) + "中" + kNul, ""},
        {"bad and cut-off UTF-8: each bad byte", 1, 10, QString("中") + kBad + "(" + kBad + kBad,
         ""},
    };
    for (const Case& c : cases) {
        if ((kb.model(w).level() == Level::Two) != (c.level == 1))
            click(w.control(ControlId::LevelToggle));
        hover(w.key(c.key));
        EXPECT_EQ(group(w), c.group) << c.what;
        EXPECT_EQ(w.title().caption(), c.title) << c.what;
    }

    // A phrase with a bad byte, the hint with a NUL, the symbols with both.
    click(w.control(ControlId::LevelToggle));  // pinyin I again
    kb.desktop->foreground = kTarget;
    hover(w.key(10));
    hover(w.cell(0));
    EXPECT_EQ(w.title().caption(), QString(kNul) + "ㄅ");
    hover(w.cell(2));
    EXPECT_EQ(w.title().caption(), QString(kBad));
    click(w.cell(0));
    EXPECT_EQ(w.cell(1).caption(), QString(kBad) + "國");
    EXPECT_EQ(w.cell(2).caption(), "文");
    click(w.cell(1));
    EXPECT_EQ(kb.sender->sequences, (QStringList{"中", QString(kBad) + "國"}));
    EXPECT_EQ(group(w).left(4), QString("，") + kNul + "。" + kBad);
    EXPECT_EQ(w.cell(20).caption(), "返回");

    // The composition board reads the same files to the same result.
    EXPECT_EQ(kb.model(kb.board()).tables.phraseLines[0], QString("中") + kBad + "國");
    EXPECT_EQ(kb.model(kb.board()).tables.phraseLines[2], QString(kNul) + "中");
}

// A UTF-8 set (as the Cantonese one is) with malformed sequences: each byte of one becomes one
// replacement character where it stood, and nothing around it is lost: not the characters
// beside it (those beyond the Basic Multilingual Plane included), not the line ends, not the
// lines after it.
TEST(HostileTables, InvalidUtf8SequencesBecomeOneReplacementCharacterAByte) {
    TestKeyboard kb;
    constexpr int kFirstKey = 6;  // keys 6-10: character keys, whose picks offer phrases
    const QByteArray bom = "\xEF\xBB\xBF";
    const QString bad(kBad);
    struct Case {
        const char* what;
        QByteArray line;  // the group of a key, in a2.txt
        QString group;
    };
    const Case cases[] = {
        {"an overlong form", "\xE5\x98\x85\xC0\xAF\xE5\x92\x97", "嘅" + bad + bad + "咗"},
        {"an encoded surrogate", "\xF0\xA8\x8B\xA2\xED\xA0\x80\xE5\x93\x8B",
         "𨋢" + bad + bad + bad + "哋"},
        {"a lone continuation byte, a code point past U+10FFFF",
         "\xE5\x95\xB2\x80\xE5\x96\xBA\xF4\x90\x80\x80", "啲" + bad + "喺" + bad + bad + bad + bad},
        {"a sequence cut off by the line end", "\xE5\x98\xA2\xF0\xA8\x8B", "嘢" + bad + bad + bad},
        {"a good line after them", "\xE5\x9A\x9F\xE4\xBD\xA2", "嚟佢"},
    };
    // Line n is key n; the keys before the first are empty.
    QByteArray groups = bom, captions = bom;
    for (int key = 0; key < kFirstKey + int(std::size(cases)); ++key) {
        const QByteArray prefix = QString::asprintf("%03d:", key).toLatin1();
        const bool shown = key >= kFirstKey;
        groups += prefix + (shown ? cases[key - kFirstKey].line : QByteArray()) + "\r\n";
        captions += prefix + (shown ? "k" + QByteArray::number(key) : QByteArray()) + "\r\n";
    }
    writeBytes(kb.dir.path(), "a2.txt", groups);
    writeBytes(kb.dir.path(), "a3.txt", captions);
    // Phrases of 佢: a good one, a bad one, then another head's.
    writeBytes(
        kb.dir.path(), "wtt.txt",
        bom + "\xE4\xBD\xA2\xE5\x93\x8B\r\n\xE4\xBD\xA2\xFF\r\n\xE5\x96\xBA\xE5\xBA\xA6\r\n");
    // Hints: a bad byte inside one, the next one whole.
    writeBytes(kb.dir.path(), "wttp.txt",
               bom +
                   "\xE5\x9A\x9F"
                   "lai\xC0"
                   "4\r\n\xE4\xBD\xA2keoi5\r\n");
    ASSERT_TRUE(kb.start()) << kb.error->message().toStdString();
    KeyboardWindow& w = kb.direct();
    for (const Case& c : cases) {
        const int key = kFirstKey + int(&c - cases);
        hover(w.key(key));
        EXPECT_EQ(group(w), c.group) << c.what;
        EXPECT_EQ(w.key(key).caption(), QString("k%1").arg(key)) << c.what;
    }
    kb.desktop->foreground = kTarget;
    hover(w.key(kFirstKey + 4));
    hover(w.cell(0));
    EXPECT_EQ(w.title().caption(), "lai" + bad + "4");
    hover(w.cell(1));
    EXPECT_EQ(w.title().caption(), "keoi5");
    click(w.cell(1));  // 佢, then its phrases' tails around it
    EXPECT_EQ(w.cell(0).caption(), "哋");
    EXPECT_EQ(w.cell(2).caption(), bad);
    EXPECT_EQ(w.cell(3).caption(), "");  // the next head's phrase is not 佢's
    click(w.cell(0));
    EXPECT_EQ(kb.sender->sequences, (QStringList{"佢", "哋"}));
    EXPECT_EQ(findPhraseStart(kb.model(w).tables, QStringLiteral("喺")), std::optional<int>(2));
}

TEST(HostileTables, TenMegabyteLines) {
    // 5,242,880 Big5 characters, 10 MB, in every file where a line can be long.
    const QString huge = QString(5 * 1024 * 1024, QChar(0x6587));  // 文
    const QByteArray hugeBytes = big5(huge);
    ASSERT_EQ(hugeBytes.size(), 10 * 1024 * 1024);

    TestKeyboard kb;
    const QString d = kb.dir.path();
    QByteArray cells;
    for (int k = 0; k < kKeyCount; ++k)
        cells += QByteArray::number(k).rightJustified(3, '0') + ':' +
                 (k == 10 ? big5("中") + hugeBytes : QByteArray()) + "\r\n";
    writeBytes(d, "a2.txt", cells);
    writeBytes(d, "wtt.txt", big5("中") + hugeBytes + "\r\n" + big5("中國\r\n天下\r\n"));
    writeBytes(d, "wttp.txt", big5("中") + hugeBytes + "\r\n" + big5("國ㄍ\r\n"));
    writeBytes(d, "e.txt", big5("，") + hugeBytes);
    writeBytes(d, "G.txt", hugeBytes + "\r\n");
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    const TableData& s = kb.model(w).tables;
    EXPECT_EQ(w.cell(23).caption(), "文");  // the start text: 24 characters of it
    EXPECT_EQ(w.cell(24).caption(), "指向");
    EXPECT_EQ(s.symbolLine.size(), huge.size() + 1);
    EXPECT_EQ(s.boards[0].cells[11], "");  // the line after the long one keeps its place
    EXPECT_EQ(s.phraseCount, 3);
    EXPECT_EQ(s.phraseLines[0].size(), huge.size() + 1);
    EXPECT_EQ(s.phraseLines[1].toString(), "中國");
    EXPECT_EQ(findPhraseStart(s, u"天"), 2);
    EXPECT_EQ(findHint(s, u"國"), "ㄍ");

    hover(w.key(10));
    const QString groupTitle = w.title().caption();
    EXPECT_EQ(group(w), QString("中") + QString(kCellCount - 1, QChar(0x6587)));
    hover(w.cell(0));
    EXPECT_EQ(w.title().caption(), huge);  // the hint, whole
    hover(w.cell(1));
    EXPECT_EQ(w.title().caption(), groupTitle);  // 文 has no hint
}

TEST(HostileTables, FilesOverCapacityAreCut) {
    // More phrase lines than the list holds, more heads than the index holds, more hint lines
    // than the hint list holds. Heads are distinct characters from U+4E00 on.
    auto head = [](int i) { return QString(QChar(0x4E00 + i)); };
    QStringList phrases;
    for (int i = 0; i < kPhraseCapacity + 100; ++i)
        phrases << (i < kPhraseIndexCapacity + 10 ? head(i) : head(kPhraseIndexCapacity + 10)) +
                       QString::number(i);
    QStringList hints;
    for (int i = 0; i < kHintCapacity + 100; ++i) hints << head(i) + "ㄅ" + QString::number(i);

    TestKeyboard kb;
    kb.write("wtt.txt", phrases);
    kb.write("wttp.txt", hints);
    // Key 10 holds the last head the index keeps and the first it drops, the last character
    // with a kept hint and the first without.
    kb.write("a2.txt",
             boardLines({{10, head(kPhraseIndexCapacity - 1) + head(kPhraseIndexCapacity) +
                                  head(kHintCapacity - 1) + head(kHintCapacity)}}));
    ASSERT_TRUE(kb.start());
    KeyboardWindow& w = kb.direct();
    EXPECT_EQ(kb.model(w).tables.phraseCount, kPhraseCapacity);
    EXPECT_EQ(kb.model(w).tables.phraseLines[kPhraseCapacity - 1], phrases[kPhraseCapacity - 1]);
    EXPECT_EQ(kb.model(w).tables.phraseIndexCount, kPhraseIndexCapacity);
    EXPECT_EQ(kb.model(w).tables.hintCount, kHintCapacity);

    kb.desktop->foreground = kTarget;
    hover(w.key(10));
    hover(w.cell(2));
    EXPECT_EQ(w.title().caption(), "ㄅ" + QString::number(kHintCapacity - 1));
    hover(w.cell(3));
    EXPECT_EQ(w.title().caption(), "");  // no hint: the group's title, empty here

    click(w.cell(1));  // a head the index dropped: no phrases
    EXPECT_EQ(kb.model(w).view(), GridView::Group);
    click(w.cell(0));  // the last head it kept
    EXPECT_EQ(kb.model(w).view(), GridView::PhraseList);
    EXPECT_EQ(w.cell(1).caption(), QString::number(kPhraseIndexCapacity - 1));
}

TEST(HostileTables, FolderInPlaceOfAnyFileStopsTheStartNamingIt) {
    for (const char* name : kTableFileNames) {
        TestKeyboard kb;
        ASSERT_TRUE(QDir(kb.dir.path()).mkdir(name));
        EXPECT_FALSE(kb.start()) << name;
        ASSERT_TRUE(kb.error) << name;
        EXPECT_EQ(kb.error->fileName, kb.dir.filePath(name));
        EXPECT_TRUE(kb.error->message().contains(name)) << kb.error->message().toStdString();
        EXPECT_FALSE(kb.direct().isVisible()) << name;
    }
}

#if defined(__linux__)

TEST(HostileTables, UnreadableFileStopsTheStartNamingIt) {
    for (const char* name : kTableFileNames) {
        TestKeyboard kb;
        ASSERT_FALSE(ensureDataFiles(QDir(kb.dir.path())));
        openToEveryone(kb.dir.path());
        const QString path = kb.dir.filePath(name);
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
        if (readableByOrdinaryUser(path)) GTEST_SKIP() << "a file without permissions is readable";

        AsOrdinaryUser user;
        EXPECT_FALSE(kb.start()) << name;
        ASSERT_TRUE(kb.error) << name;
        EXPECT_EQ(kb.error->fileName, path) << kb.error->reason.toStdString();
        EXPECT_TRUE(kb.error->message().contains(name));
        EXPECT_TRUE(kb.error->reason.contains("denied", Qt::CaseInsensitive))
            << kb.error->reason.toStdString();
    }
}

TEST(HostileTables, ReadOnlyFolder) {
    // With every file present, both windows start without writing anything.
    {
        TestKeyboard kb;
        kb.write("a2.txt", boardLines({{10, "中文"}}));
        kb.write("wtt.txt", {"中國"});
        ASSERT_FALSE(ensureDataFiles(QDir(kb.dir.path())));
        for (const char* name : kTableFileNames)
            QFile::setPermissions(kb.dir.filePath(name), kReadOnly);
        QFile::setPermissions(kb.dir.path(), kReadOnly | kEnterable);
        {
            AsOrdinaryUser user;
            QFile probe(kb.dir.filePath("new.txt"));
            if (probe.open(QIODevice::WriteOnly)) GTEST_SKIP() << "a read-only folder is writable";

            ASSERT_TRUE(kb.start()) << kb.error->message().toStdString();
            kb.desktop->foreground = kTarget;
            hover(kb.direct().key(10));
            ASSERT_TRUE(kb.app->hasCompositionBoard());
            EXPECT_EQ(kb.model(kb.board()).tables.phraseLines[0].toString(), "中國");
            EXPECT_EQ(kb.direct().cell(1).caption(), "文");
        }
        EXPECT_EQ(QDir(kb.dir.path()).entryList(QDir::Files).size(), 16);
        openToEveryone(kb.dir.path());
    }
    // A file missing from a read-only folder cannot be created: the start stops naming it.
    {
        TestKeyboard kb;
        ASSERT_FALSE(ensureDataFiles(QDir(kb.dir.path())));
        ASSERT_TRUE(QFile::remove(kb.dir.filePath("e.txt")));
        QFile::setPermissions(kb.dir.path(), kReadOnly | kEnterable);
        {
            AsOrdinaryUser user;
            EXPECT_FALSE(kb.start());
        }
        openToEveryone(kb.dir.path());
        ASSERT_TRUE(kb.error);
        EXPECT_EQ(kb.error->fileName, kb.dir.filePath("e.txt"));
        EXPECT_TRUE(kb.error->reason.contains("denied", Qt::CaseInsensitive))
            << kb.error->reason.toStdString();
    }
}

#endif

// The composition board reads the tables again when it first comes: if a file has gone bad
// since the start, the keyboard names it and ends, as it would at the start.
TEST(HostileTablesDeathTest, FileGoneBadBeforeTheCompositionBoardEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            auto desktop = std::make_unique<FakeDesktop>();
            desktop->foreground = kTarget;
            KeyboardApp app(std::move(desktop), std::make_unique<FakeKeystrokeSender>(),
                            QDir(dir.path()), [](const TableFileError& e) {
                                std::fprintf(stderr, "%s\n", qPrintable(e.message()));
                            });
            if (!app.start()) std::_Exit(3);
            QFile::remove(dir.filePath("wtt.txt"));
            QDir(dir.path()).mkdir("wtt.txt");
            hover(app.directWindow().title());  // the first capture brings the board
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "Cannot read the table file .*wtt\\.txt");
}
