/*
 * Checks the way from table file bytes to lookups: decoding Big5 or UTF-8, cutting text into
 * lines, storing them compactly, and building the phrase index and hint list that the lookups
 * search. Most tests run a list of named cases, each on new data, so a failure message tells which
 * input broke. The decoder is also compared with Qt's own Big5 decoder where that exists. The last
 * tests work on real temporary folders, where ensureDataFiles() has to come before loadTables() so
 * that each file is there to read. File functions return an error on failure, so a false result
 * means success.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <random>

#include "data/big5.h"
#include "data/lookup.h"
#include "data/table_files.h"
#include "support/test_keyboard.h"

using namespace qelvan;
using qelvan::testing::writeBytes;

namespace {

// Each case gets its own TableData, so counts and index entries left by an earlier case cannot
// make a later one pass.
std::unique_ptr<TableData> fresh() {
    return std::make_unique<TableData>();
}

}  // namespace

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

TEST(Big5, DecodesCodePage950AndReplacesBadBytes) {
    // Some literals are split, as in "\x80" "C", because a hex escape swallows all hex digits that
    // follow it. The NUL case gives its length, 3, since the text would otherwise end at the NUL.
    // A lead byte with a bad trail is replaced alone and the trail is kept (A4 0A gives U+FFFD and
    // a line feed), while an unassigned pair becomes one U+FFFD for both bytes.
    const DecodeCase cases[] = {
        {"ascii and hanzi", QByteArray("A\xA4\xA4\xA4\xE5"), QStringLiteral("A中文")},
        {"euro of code page 950", QByteArray("\xA3\xE1"), QStringLiteral("€")},
        {"stray 0xFF",
         QByteArray("\xA4\xA4\xFF"
                    "B"),
         QStringLiteral("中\uFFFDB")},
        {"0x80",
         QByteArray("\x80"
                    "C"),
         QStringLiteral("\uFFFDC")},
        {"lead byte at the end", QByteArray("D\xA4"), QStringLiteral("D\uFFFD")},
        {"lead byte before a bad trail",
         QByteArray("\xA4\x0A"
                    "E"),
         QStringLiteral("\uFFFD\nE")},
        {"NUL kept", QByteArray("F\0G", 3), QString("F") + QChar(0) + "G"},
        {"pair the code page does not assign",
         QByteArray("\xA3\xC0"
                    "A"),
         QStringLiteral("\uFFFDA")},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeBig5(c.bytes), c.expected) << c.name;
}

// Qt's "Big5" is ICU's windows-950 table, which decodes code page 950 as Windows does (the
// user-defined areas to the private use area): the program's own decoder, whatever backs it,
// must give exactly its characters. The Windows build's Qt has no ICU.
class Big5AsWindows : public ::testing::Test {
  protected:
    // Skipping in SetUp() keeps the test body from running, so reference() is not called without a
    // valid decoder.
    void SetUp() override {
        if (!windows950.isValid()) GTEST_SKIP() << "Qt has no Big5 decoder here";
    }
    QString reference(QByteArrayView bytes) {
        // The decoder keeps state between calls. Without the reset, a lead byte left over from one
        // text could join the first byte of the next.
        windows950.resetState();
        return windows950.decode(bytes);
    }
    QStringDecoder windows950{"Big5"};
};

// Writes each UTF-16 unit as U+ and at least four hex digits, so that private use and replacement
// characters can be told apart in a failure message.
QString codePoints(const QString& text) {
    QStringList codes;
    for (QChar c : text) codes << QString("U+%1").arg(c.unicode(), 4, 16, QChar('0'));
    return codes.join(' ');
}

// Covers 126 lead bytes with 157 trail bytes each, 0x40 to 0x7E and 0xA1 to 0xFE, which makes
// 19782 pairs. Pairs the code page leaves unassigned are included, so their replacement is
// compared too.
std::vector<QByteArray> allPairs() {
    std::vector<QByteArray> pairs;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail > 0x7E && trail < 0xA1) continue;
            const char pair[] = {char(lead), char(trail)};
            // The array has no terminating NUL, so the length must be passed.
            pairs.emplace_back(pair, 2);
        }
    }
    return pairs;
}

TEST_F(Big5AsWindows, EveryPairAndAsciiByte) {
    std::vector<QByteArray> texts = allPairs();
    for (int b = 0; b < 0x80; ++b) texts.push_back(QByteArray(1, char(b)));
    QStringList wrong;
    for (const QByteArray& text : texts) {
        const QString expected = reference(text);
        const QString between = "A" + expected + "z";
        const QString got = decodeBig5(text);
        // The letters around the text show whether the decoder takes a byte too many or too few: a
        // wrong length would damage the z even where the text alone looks right.
        const QString gotBetween = decodeBig5("A" + text + "z");
        if (got != expected || gotBetween != between) {
            wrong << QString("%1: %2, between letters %3, expected %4")
                         .arg(QString::fromLatin1(text.toHex()), codePoints(got),
                              codePoints(gotBetween), codePoints(expected));
        }
    }
    // Only the first 20 differences are printed, because one systematic error could list thousands
    // of pairs.
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size()
                                 << " wrong, first: " << wrong.mid(0, 20).join("; ").toStdString();
}

TEST_F(Big5AsWindows, LongMixedTextWithBadBytesAtOnce) {
    // Pairs of every kind, ASCII, line ends and bad bytes, far longer than any converter's
    // buffer. Each piece decodes alone to what Windows gives for it, a bad byte to U+FFFD.
    const std::vector<QByteArray> pairs = allPairs();
    // The fixed seed gives the same text in each run, so a reported position can be found again.
    // Taking the remainder of the raw numbers, and not a library distribution, keeps the text
    // equal across standard libraries too.
    std::mt19937 random(950);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    QByteArray text;
    QString expected;
    for (int i = 0; i < 300000; ++i) {
        // Out of ten values, six give a pair, two an ASCII byte, one a line end and one a bad
        // sequence. Each piece is complete in itself, so the expected text can be built piece by
        // piece.
        const int kind = pick(10);
        if (kind < 6) {
            const QByteArray& pair = pairs[pick(int(pairs.size()))];
            text += pair;
            expected += reference(pair);
        } else if (kind < 8) {
            const QByteArray ascii(1, char(pick(0x80)));
            text += ascii;
            expected += reference(ascii);
        } else if (kind == 8) {
            text += "\r\n";
            expected += "\r\n";
        } else {
            // 0x80 or 0xFF, or a lead byte followed by a byte that is no trail.
            const char bad[] = {'\x80', '\xFF', '\xA4', '\xFA', '\x81'};
            // None of these can be a trail: line feed, '0' and space lie below 0x40, 0x80 lies
            // between the two trail ranges and 0xFF above them. None is a lead byte either, so
            // nothing joins the piece that follows.
            const char notTrail[] = {'\n', '0', ' ', '\x80', '\xFF'};
            text += bad[pick(5)];
            const char next = notTrail[pick(5)];
            text += next;
            expected += QChar(QChar::ReplacementCharacter);
            // An ASCII byte after the bad one survives, so A4 30 gives U+FFFD and '0'. After 0x80
            // or 0xFF a second U+FFFD is expected, so A4 FF gives two.
            expected += uchar(next) < 0x80 ? QChar(next) : QChar(QChar::ReplacementCharacter);
        }
    }
    text += '\xA4';  // a lead byte at the very end
    expected += QChar(QChar::ReplacementCharacter);

    const QString got = decodeBig5(text);
    // The sizes must match before std::mismatch runs, since it reads as many characters from the
    // expected text as the decoded one has.
    ASSERT_EQ(got.size(), expected.size());
    const auto firstDifference =
        std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
    EXPECT_EQ(got, expected) << "first difference at character " << firstDifference;
}

// An entry with an empty text, such as {1, ""}, checks the same as leaving the position out. It
// only makes the point of the case visible.
struct BoardCase {
    const char* name;
    QByteArray file;
    std::map<int, QString> expected;  // positions to check; every other position empty
};

TEST(BoardFile, ReadsContentAfterThePrefix) {
    QByteArray lines130;
    std::map<int, QString> first121;
    for (int n = 0; n < 130; ++n) {
        lines130 += QString("%1:x%2\r\n").arg(n, 3, 10, QChar('0')).arg(n).toLatin1();
        // The file gets 130 lines but only those with a key are expected. The table has kKeyCount
        // places, so a reader that went on would write past its end.
        if (n < kKeyCount) first121[n] = QString("x%1").arg(n);
    }
    // The prefix is counted in characters after decoding, not in bytes: 中文字首 takes eight bytes in
    // Big5 and is dropped whole. In the U+FEFF case the second line opens with that character, so
    // the prefix is U+FEFF, 0, 0, 1 and the colon stays in the content, giving ":b". A bad byte
    // before a line end must not swallow it, or all later lines would move up.
    const BoardCase cases[] = {
        {"prefix of four characters dropped",
         QByteArray(
             "\xA4\xA4\xA4\xE5\xA6\x72\xAD\xBA\xA4\xBA\xAE\x65\x0D\x0A") /* 中文字首內容 CR LF */,
         {{0, "內容"}}},
        {"line of exactly four characters", "abcd\r\nabcdE\r\n", {{0, ""}, {1, "E"}}},
        {"line shorter than the prefix", "ab\r\n", {{0, ""}}},
        {"one line without line end", "001:last", {{0, "last"}}},
        {"LF-only line ends", "000:a\n001:b\n", {{0, "a"}, {1, "b"}}},
        {"empty middle line keeps positions",
         "000:a\r\n\r\n002:c\r\n",
         {{0, "a"}, {1, ""}, {2, "c"}}},
        {"130 lines: 121 read", lines130, first121},
        {"UTF-8 with byte order mark",
         QByteArray("\xEF\xBB\xBF") + QString("000:漢字").toUtf8(),
         {{0, "漢字"}}},
        {"bad byte before each line end stays on its line",
         "000:\xA4\r\n001:\xA4\x40\xA4\n002:\xA4",
         {{0, "\uFFFD"}, {1, "一\uFFFD"}, {2, "\uFFFD"}}},
        {"UTF-8 sequence cut short by the line end",
         QByteArray("\xEF\xBB\xBF"
                    "000:\xE4\xB8\n001:") +
             QString("中").toUtf8(),
         {{0, QString::fromUtf8("\xE4\xB8")}, {1, "中"}}},
        {"U+FEFF in a UTF-8 file after its byte order mark is text, even opening a line",
         "\xEF\xBB\xBF"
         "000:\xEF\xBB\xBF"
         "a\n"
         "\xEF\xBB\xBF"
         "001:b",
         {{0, QChar(0xFEFF) + QString("a")}, {1, ":b"}}},
        {"UTF-8 sequence cut short by the end of the file",
         "\xEF\xBB\xBF"
         "000:a\xE4\xB8",
         {{0, QString::fromUtf8("a\xE4\xB8")}}},  // as QString::fromUtf8 has it
        {"empty file", "", {}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // Each case overwrites the same file, and the table below is new each time, so positions a
        // case does not fill are really checked to be empty.
        writeBytes(dir.path(), "a1.txt", c.file);
        std::array<QString, kKeyCount> table;
        ASSERT_FALSE(readBoardFile(dir.filePath("a1.txt"), table)) << c.name;
        for (int n = 0; n < kKeyCount; ++n) {
            auto it = c.expected.find(n);
            EXPECT_EQ(table[n], it == c.expected.end() ? QString() : it->second)
                << c.name << " position " << n;
        }
    }
}

TEST(LoadTables, FirstLinesOfSymbolAndStartFiles) {
    QTemporaryDir dir;
    // Creates the whole set of files first, so that loadTables() finds the ones this test does not
    // write.
    ASSERT_FALSE(ensureDataFiles(QDir(dir.path())));
    writeBytes(
        dir.path(), "e.txt",
        QByteArray(
            "\xA1\x41\xA1\x43\xA1\x42\x0D\x0A\xB2\xC4\xA4\x47\xA6\xE6") /* ，。、 CR LF 第二行 */);
    writeBytes(dir.path(), "G.txt", "");
    auto data = fresh();
    ASSERT_FALSE(loadTables(QDir(dir.path()), *data));
    EXPECT_EQ(data->symbolLine, QStringLiteral("，。、"));
    EXPECT_EQ(data->startLine, QString());
}

// An index entry is the head character followed by the position of its run's first line, counted
// from 1. The keys of stored count from 0, so 天3 and {2, "天下"} mean the same line.
struct PhraseCase {
    const char* name;
    QStringList lines;
    int phraseCount;
    QStringList index;
    std::map<int, QString> stored;
};

TEST(TextLines, PositionsCopiesAndCharactersBeyondTheBmp) {
    // U+20000 takes two UTF-16 units, so this line is three units long. It reads back correctly
    // only if line ends are counted in units throughout.
    const QString wide = QString::fromUcs4(U"\U00020000x");
    TextLines lines(QStringList{"中國", "", wide});
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].toString(), "中國");
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_EQ(lines[2].toString(), wide);
    EXPECT_TRUE(lines[3].isEmpty());  // past the last line
    EXPECT_TRUE(lines[-1].isEmpty());

    TextLines copy = lines;
    EXPECT_TRUE(copy.sharesWith(lines));
    copy.append(u"天下");  // the copy becomes its own; the original is unchanged
    EXPECT_FALSE(copy.sharesWith(lines));
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(copy.size(), 4);
    EXPECT_EQ(copy[2].toString(), wide);
    EXPECT_EQ(copy[3].toString(), "天下");
}

// Line ends are kept in a byte a line from the start of each group of lines, in full for a
// group whose text is too long for that: lines around every such limit read back as they were,
// built line by line and from one text, and when a copy goes on appending.
TEST(TextLines, LinesOfEveryLengthReadBackAsStored) {
    const auto line = [](int length, int seed) {
        QString text;
        for (int i = 0; i < length; ++i) text += QChar(u'一' + (seed * 31 + i) % 2000);
        return text;
    };
    struct Case {
        const char* name;
        std::vector<int> lengths;
    };
    // Runs of 64 short lines (with a line of 255 now and then) and of 64 lines of 0 to 299
    // units in an irregular order: groups of every kind, next to one another.
    std::vector<int> mixed;
    // For example, i = 29 gives 255, i = 30 gives 30 % 17 = 13, and i = 64, the first of an
    // irregular run, gives 64 * 7919 % 300 = 116.
    for (int i = 0; i < 2000; ++i)
        mixed.push_back(i / 64 % 2 ? i * 7919 % 300 : i % 29 == 0 ? 255 : i % 17);
    std::vector<int> shortThenLong(100, 2);
    for (int i = 0; i < 40; ++i) shortThenLong.push_back(200 + i);
    // A byte can hold a line end up to 255, so the cases sit around that value. In the
    // sixteen-line case the first sixteen lengths add up to 15 * 16 + 14 = 254 and the next
    // sixteen to 15 * 16 + 15 = 255.
    const Case cases[] = {
        {"empty lines only", std::vector<int>(40, 0)},
        {"lines of 254, 255 and 256 units", {254, 255, 256, 2, 254, 0, 255, 1, 256}},
        {"sixteen short lines of 254 units in all, then of 255",
         {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 14, 16, 16,
          16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 15, 1,  2,  3}},
        {"a very long line between short ones", {3, 2, 100000, 4, 0, 2, 70000, 3}},
        {"many short lines, then long ones", shortThenLong},
        {"mixed lengths", mixed},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) expected << line(c.lengths[i], int(i));
        QString text;  // both line ends a table may have
        // The two kinds of line end alternate, and the last line has one as well. That closing
        // line end must not add an empty line, since the size is compared with expected.
        for (qsizetype i = 0; i < expected.size(); ++i)
            text += expected[i] + (i % 2 ? QStringLiteral("\r\n") : QStringLiteral("\n"));
        for (const TextLines& lines : {TextLines(expected), TextLines::fromText(text)}) {
            ASSERT_EQ(lines.size(), expected.size()) << c.name;
            for (qsizetype i = 0; i < expected.size(); ++i)
                ASSERT_EQ(lines[i].toString(), expected[i]) << c.name << " line " << i;
            EXPECT_TRUE(lines[lines.size()].isEmpty()) << c.name;
            QStringList inOrder;  // read one after the other, as the lookups do
            // Reading in order goes through the iterator and not through the index operator, so
            // both ways to a line are checked.
            for (const QStringView l : lines) inOrder << l.toString();
            ASSERT_EQ(inOrder, expected) << c.name;
        }
        TextLines copy = TextLines::fromText(text);
        // Shares the text with copy until the first append. The checks at the end make sure that
        // appending gave copy its own storage and left this one as it was.
        const TextLines original = copy;
        QStringList more = expected;
        for (int i = 0; i < 20; ++i) {
            more << line(i * 37 % 300, i);
            copy.append(more.back());
        }
        // squeeze() may change how the lines are stored but not what they say, so the whole
        // content is compared after it.
        copy.squeeze();
        ASSERT_EQ(copy.size(), more.size()) << c.name;
        for (qsizetype i = 0; i < more.size(); ++i)
            ASSERT_EQ(copy[i].toString(), more[i]) << c.name << " appended, line " << i;
        ASSERT_EQ(original.size(), expected.size()) << c.name;
        EXPECT_EQ(original[original.size() - 1].toString(), expected.back()) << c.name;
    }
}

TEST(PhraseIndex, RunsSpacesAndEmptyLines) {
    // Neighbouring lines with the same head form one run and give one index entry. An empty line
    // is dropped, except as the very first, where it takes position 0 and an entry without a
    // number. A line beginning with a space keeps its position but opens no run, again except as
    // the first, where it is indexed as " 1".
    const PhraseCase cases[] = {
        {"two heads", {"中國", "中文", "天下"}, 3, {"中1", "天3"}, {{2, "天下"}}},
        {"space line does not open or change the head",
         {"中國", " 註", "中文"},
         3,
         {"中1"},
         {{1, " 註"}}},
        {"a head opening two runs", {"中國", "天下", "中文"}, 3, {"中1", "天2", "中3"}, {}},
        {"empty lines take no position", {"中國", "", "中文"}, 2, {"中1"}, {{1, "中文"}}},
        {"empty first line takes position 0", {"", "中國"}, 2, {"", "中2"}, {{0, ""}, {1, "中國"}}},
        {"first line beginning with a space", {" x", "中國"}, 2, {" 1", "中2"}, {}},
        {"empty file", {}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        auto data = fresh();
        buildPhraseIndexFromLines(TextLines(c.lines), *data);
        EXPECT_EQ(data->phraseCount, c.phraseCount) << c.name;
        QStringList index;
        for (int i = 0; i < data->phraseIndexCount; ++i) index << data->phraseIndex[i].toString();
        EXPECT_EQ(index, c.index) << c.name;
        for (auto [pos, text] : c.stored) EXPECT_EQ(data->phraseLines[pos], text) << c.name;
    }
}

TEST(PhraseLookup, FindsTheFirstRunOfAHead) {
    struct Case {
        QStringList lines;
        QString text;
        std::optional<int> start;
    };
    // The result counts from 0, so the index entry 天3 is found as 2. A text longer than one
    // character finds nothing, and neither does an empty one, even when an empty first line has
    // put an empty entry in the index.
    const Case cases[] = {
        {{"中國", "中文", "天下"}, "中", 0},
        {{"中國", "中文", "天下"}, "天", 2},
        {{"中國", "天下", "中文"}, "中", 0},
        {{"中國", "中文"}, "中國", std::nullopt},
        {{"中國"}, "文", std::nullopt},
        {{"", "中國"}, "", std::nullopt},
        {{}, "中", std::nullopt},
    };
    for (const auto& c : cases) {
        auto data = fresh();
        buildPhraseIndexFromLines(TextLines(c.lines), *data);
        EXPECT_EQ(findPhraseStart(*data, c.text), c.start)
            << c.lines.join(",").toStdString() << " / " << c.text.toStdString();
    }
}

TEST(Hints, KeptLinesAndLookup) {
    auto data = fresh();
    // Of the five lines three are kept: the empty one and the one beginning with a space are
    // dropped, which is why a space finds nothing below. A kept line without a hint gives an empty
    // text, while an unknown character gives no value at all.
    loadHintsFromLines(TextLines({"行ㄒㄧㄥˊ進行", "", " 註解", "行ㄏㄤˊ", "一"}), *data);
    EXPECT_EQ(data->hintCount, 3);
    EXPECT_EQ(findHint(*data, u"行"), QStringLiteral("ㄒㄧㄥˊ進行"));  // the first of two
    EXPECT_EQ(findHint(*data, u"一"), QString());                      // one character: empty hint
    EXPECT_EQ(findHint(*data, u"中"), std::nullopt);
    EXPECT_EQ(findHint(*data, u" "), std::nullopt);

    auto single = fresh();
    loadHintsFromLines(TextLines({"中ㄓㄨㄥ"}), *single);
    EXPECT_EQ(findHint(*single, u"中"), QStringLiteral("ㄓㄨㄥ"));  // a one-line list is searched
}

TEST(Capacity, ExtraLinesAreIgnored) {
    QStringList phrases;
    for (int i = 0; i < kPhraseCapacity + 50; ++i)
        phrases << QString(QChar(0x4E00 + i % 20000)) + "x";
    auto data = fresh();
    buildPhraseIndexFromLines(TextLines(phrases), *data);
    EXPECT_EQ(data->phraseCount, kPhraseCapacity);
    EXPECT_EQ(data->phraseIndexCount, kPhraseIndexCapacity);
    EXPECT_EQ(data->phraseLines[kPhraseCapacity - 1], phrases[kPhraseCapacity - 1]);

    // The lines are all the same, and repeated heads must still count one by one up to the limit.
    QStringList hints(kHintCapacity + 5, "中x");
    loadHintsFromLines(TextLines(hints), *data);
    EXPECT_EQ(data->hintCount, kHintCapacity);
}

TEST(EnsureDataFiles, CreatesMissingFilesAndLeavesOthersAlone) {
    QTemporaryDir dir;
    writeBytes(dir.path(), "wtt.txt", "keep");
    // Taken before ensureDataFiles() runs. The content check alone would not notice a file that
    // was written again with the same bytes.
    const QDateTime before = QFileInfo(dir.filePath("wtt.txt")).lastModified();
    ASSERT_FALSE(ensureDataFiles(QDir(dir.path())));
    for (const char* name : kTableFileNames) {
        QFileInfo info(dir.filePath(name));
        EXPECT_TRUE(info.isFile()) << name;
    }
    QFile kept(dir.filePath("wtt.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    EXPECT_EQ(QFileInfo(dir.filePath("wtt.txt")).lastModified(), before);
    EXPECT_EQ(QFileInfo(dir.filePath("G.txt")).size(), 0);
}

TEST(EnsureDataFiles, ReadOnlyFolderWithEveryFileIsFine) {
    QTemporaryDir dir;
    ASSERT_FALSE(ensureDataFiles(QDir(dir.path())));
    // The folder keeps its execute permission, without which the files inside could not be reached
    // on Unix. Only creating or removing files in it is barred.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    for (const char* name : kTableFileNames)
        QFile::setPermissions(dir.filePath(name), QFile::ReadOwner);
    auto data = fresh();
    // These are EXPECT and not ASSERT, because a failed ASSERT would leave the test before the
    // permissions are given back.
    EXPECT_FALSE(ensureDataFiles(QDir(dir.path())));
    EXPECT_FALSE(loadTables(QDir(dir.path()), *data));
    // The temporary folder deletes its files when dir goes out of scope, which needs write
    // permission on the folder again.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(Failures, NameTheFileAndTheReason) {
    const auto missingFolder = ensureDataFiles(QDir("/nonexistent-qelvan-folder"));
    ASSERT_TRUE(missingFolder);
    // a1.txt is the file reported, so creation must stop at the first one that fails.
    EXPECT_TRUE(missingFolder->fileName.endsWith("a1.txt"));
    EXPECT_FALSE(missingFolder->reason.isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("c2.txt"));  // a folder where a file should be
    // The name c2.txt is already taken, so ensureDataFiles() leaves it alone and reports nothing.
    // The folder is noticed only when loadTables() tries to read it.
    ASSERT_FALSE(ensureDataFiles(QDir(dir.path())));
    auto data = fresh();
    const auto error = loadTables(QDir(dir.path()), *data);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message().contains("c2.txt"));
}
