// Reads the bundled table sets through the keyboard's own readers and checks what the keyboard
// relies on: the file format, the character set, where symbols and characters sit, and that
// every phrase and every shown character can be found. The pinyin set (tables/) and the zhuyin
// set (tables-zhuyin/) differ only in how the phonetic boards are ordered and captioned; the
// Cantonese set (tables-jyutping/) is captioned by Jyutping, ranks its characters by their use
// in Hong Kong and holds characters Big5 lacks, so it is in UTF-8.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringEncoder>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "data/big5.h"
#include "data/boards.h"
#include "data/characters.h"
#include "data/lookup.h"
#include "data/table_data.h"
#include "data/table_files.h"

namespace qelvan {
namespace {

enum class Alphabet { Pinyin, Zhuyin, Jyutping };  // of the phonetic boards' order and captions
struct BundledSet {
    const char* name;
    const char* folder;
    Alphabet alphabet;
};
const BundledSet kSets[] = {
    {"pinyin", QELVAN_TABLES_DIR, Alphabet::Pinyin},
    {"zhuyin", QELVAN_ZHUYIN_TABLES_DIR, Alphabet::Zhuyin},
    {"jyutping", QELVAN_JYUTPING_TABLES_DIR, Alphabet::Jyutping},
};

constexpr int kMaxTitleWidth = 32;   // half-width units the title label holds
constexpr int kMaxCaptionWidth = 4;  // a key holds two full-width or four half-width characters
// A zhuyin syllable has up to three letters; the key draws such a caption a size smaller.
constexpr int kMaxZhuyinCaptionWidth = 6;

// Keys that the keyboard treats as symbol keys on each board (no phrases, repeat typing): they
// must hold symbol groups, never hanzi.
const std::array<std::set<int>, kBoardCount> kSymbolKeys = {{
    {3, 4, 5, 59, 61, 62, 63, 64, 117, 118, 119, 120},
    {0, 1, 2, 3, 4},
    {59, 60, 61, 62},
    {55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65},
}};
constexpr int kCentreKey = 60;  // pinyin I: the most used characters, repeated

bool isStandardCode(int code) {
    return (code >= 0xA140 && code <= 0xA3BF) || (code >= 0xA440 && code <= 0xC67E) ||
           (code >= 0xC940 && code <= 0xF9D5);
}

// Every standard Big5 character as the keyboard's own decoder reads it, with its code; a
// character that two codes decode to keeps the hanzi code.
const std::map<QString, int>& standardCodes() {
    static const std::map<QString, int> codes = [] {
        std::map<QString, int> out;
        std::vector<int> order;
        for (int code = 0xA440; code <= 0xF9D5; ++code) order.push_back(code);
        for (int code = 0xA140; code < 0xA440; ++code) order.push_back(code);
        for (int code : order) {
            const int trail = code & 0xFF;
            if (!isStandardCode(code) || !((trail >= 0x40 && trail <= 0x7E) || trail >= 0xA1)) {
                continue;
            }
            const char bytes[2] = {char(code >> 8), char(trail)};
            const QString ch = decodeBig5(QByteArrayView(bytes, 2));
            if (ch.size() != 1 || ch[0] == QChar::ReplacementCharacter) continue;
            out.emplace(ch, code);
        }
        return out;
    }();
    return codes;
}

// The Big5 code of one character, 0 for printable ASCII, -1 when standard Big5 lacks it.
int big5Code(const QString& ch) {
    if (ch.size() == 1 && ch[0].unicode() >= 0x20 && ch[0].unicode() < 0x7F) return 0;
    const auto it = standardCodes().find(ch);
    return it == standardCodes().end() ? -1 : it->second;
}

bool isBig5Hanzi(const QString& ch) {
    return big5Code(ch) >= 0xA440;
}

// A unified ideograph, of the basic block or an extension (the Hong Kong supplement's hanzi lie
// in extensions A and B too).
bool isIdeograph(const QString& ch) {
    const QList<uint> points = ch.toUcs4();
    if (points.size() != 1) return false;
    const uint c = points[0];
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// A character of Big5 with the Hong Kong supplement, as ICU's table has it.
bool isBig5Hkscs(const QString& ch) {
    static QHash<QString, bool> known;  // the files repeat their characters many times
    const auto it = known.constFind(ch);
    if (it != known.constEnd()) return *it;
    QStringEncoder encoder("Big5-HKSCS");
    encoder.encode(ch);
    return known[ch] = !encoder.hasError();
}
bool isAscii(const QString& ch) {
    return big5Code(ch) == 0;
}

int displayWidth(const QString& text) {
    int width = 0;
    for (const QString& ch : splitCharacters(text)) width += isAscii(ch) ? 1 : 2;
    return width;
}

bool isZhuyinLetter(QChar c) {
    return c >= QChar(0x3105) && c <= QChar(0x3129);  // ㄅ to ㄩ, in zhuyin order
}

QStringList lines(const QDir& tables, const char* name) {
    TableLines read = readTableLines(tables.filePath(QString::fromLatin1(name)));
    EXPECT_FALSE(read.error) << name;
    QStringList result;
    for (qsizetype i = 0; i < read.lines.size(); ++i) result << read.lines[i].toString();
    return result;
}

class TableSet : public ::testing::TestWithParam<BundledSet> {
  protected:
    bool utf8() const { return GetParam().alphabet == Alphabet::Jyutping; }
    // A hanzi of the set's repertoire: standard Big5, or with the Hong Kong supplement. Big5's
    // symbol rows hold a few ideographs too (the units 兙 兛), which stay symbols.
    bool isHanzi(const QString& ch) const {
        if (!utf8()) return isBig5Hanzi(ch);
        const int code = big5Code(ch);
        return isIdeograph(ch) && isBig5Hkscs(ch) && (code < 0 || code >= 0xA440);
    }

    void SetUp() override {
        // Each set is read once for all its tests.
        static std::map<std::string, std::unique_ptr<TableData>> loaded;
        std::unique_ptr<TableData>& slot = loaded[GetParam().name];
        if (!slot) {
            auto data = std::make_unique<TableData>();
            ASSERT_FALSE(loadTables(tables(), *data));
            ASSERT_FALSE(buildPhraseIndex(tables(), *data));
            ASSERT_FALSE(loadHints(tables(), *data));
            slot = std::move(data);
        }
        data_ = slot.get();
    }

    QDir tables() const { return QDir(QString::fromUtf8(GetParam().folder)); }
    QStringList lines(const char* name) const { return qelvan::lines(tables(), name); }

    // Every character on any key of any board.
    QSet<QString> boardCharacters() const {
        QSet<QString> all;
        for (const BoardTables& board : data_->boards) {
            for (const QString& cells : board.cells) {
                for (const QString& ch : splitCharacters(cells)) all.insert(ch);
            }
        }
        return all;
    }
    QSet<QString> hanziOf(int board) const {
        QSet<QString> out;
        for (const QString& cells : data_->boards[board].cells) {
            for (const QString& ch : splitCharacters(cells)) {
                if (isHanzi(ch)) out.insert(ch);
            }
        }
        return out;
    }

    const TableData* data_ = nullptr;
};

TEST_P(TableSet, FilesAreStandardBig5WithCrLfLineEnds) {
    if (utf8()) GTEST_SKIP() << "a UTF-8 set";
    for (const char* name : kTableFileNames) {
        SCOPED_TRACE(name);
        QFile file(tables().filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_FALSE(bytes.isEmpty());
        // Where Qt carries the code page 950 table (ICU), it re-encodes each character too.
        QStringEncoder encoder("Big5");
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const uchar b = uchar(bytes[i]);
            if (b == '\r') {
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
            } else if (b == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF without CR at " << i;
            } else if (b < 0x80) {
                ASSERT_TRUE(b >= 0x20 && b < 0x7F) << "control byte at " << i;
            } else {
                ASSERT_LT(i + 1, bytes.size());
                const int code = (b << 8) | uchar(bytes[i + 1]);
                ASSERT_TRUE(isStandardCode(code)) << std::hex << "code " << code << " at " << i;
                // The character read there is written back with the same code.
                const QString ch = decodeBig5(QByteArrayView(bytes).sliced(i, 2));
                ASSERT_EQ(big5Code(ch), code) << std::hex << "code " << code << " at " << i;
                if (encoder.isValid()) {
                    const QByteArray back = encoder.encode(ch);
                    ASSERT_FALSE(encoder.hasError());
                    ASSERT_EQ(back, bytes.mid(i, 2)) << std::hex << "code " << code << " at " << i;
                }
                ++i;
            }
        }
        // Decoded by the keyboard's reader, every character maps back to its standard code.
        for (const QString& line : lines(name)) {
            for (const QString& ch : splitCharacters(line)) {
                ASSERT_NE(ch, QString(QChar::ReplacementCharacter)) << line.toStdString();
                ASSERT_NE(big5Code(ch), -1) << line.toStdString();
            }
        }
    }
}

// The Cantonese set: UTF-8 with a byte order mark (how the keyboard tells it from Big5), well
// formed, CR LF line ends, and only characters of Big5 with the Hong Kong supplement, which the
// package's font covers.
TEST_P(TableSet, Utf8FilesHaveAByteOrderMarkAndHongKongBig5Characters) {
    if (!utf8()) GTEST_SKIP() << "a Big5 set";
    for (const char* name : kTableFileNames) {
        SCOPED_TRACE(name);
        QFile file(tables().filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        QStringDecoder decoder(QStringConverter::Utf8);
        const QString text = decoder.decode(QByteArrayView(bytes).sliced(3));
        ASSERT_FALSE(decoder.hasError());
        ASSERT_TRUE(text.endsWith(QLatin1String("\r\n")));
        for (const QString& line : text.chopped(2).split(QLatin1String("\r\n"))) {
            for (const QString& ch : splitCharacters(line)) {
                if (ch.size() == 1 && ch[0].unicode() < 0x80) {
                    ASSERT_TRUE(ch[0].unicode() >= 0x20 && ch[0].unicode() < 0x7F)
                        << "control character in " << line.toStdString();
                } else {
                    ASSERT_TRUE(isBig5Hkscs(ch))
                        << ch.toStdString() << " in " << line.toStdString();
                }
            }
        }
    }
}

TEST_P(TableSet, BoardFilesHave121PrefixedLines) {
    for (const Board& board : kBoards) {
        for (const char* name : board.files) {
            SCOPED_TRACE(name);
            const QStringList read = lines(name);
            ASSERT_EQ(read.size(), kKeyCount);
            for (const QString& line : read)
                EXPECT_GE(characterCount(line), 4) << line.toStdString();
        }
    }
}

TEST_P(TableSet, KeysHoldFittingGroupsCaptionsAndTitles) {
    for (int b = 0; b < kBoardCount; ++b) {
        const BoardTables& board = data_->boards[b];
        for (int k = 0; k < kKeyCount; ++k) {
            SCOPED_TRACE(std::string(kBoards[b].name) + " key " + std::to_string(k));
            EXPECT_LE(characterCount(board.cells[k]), kCellCount);
            EXPECT_LE(characterCount(board.keys[k]), 4);
            const bool zhuyinCaption = !board.keys[k].isEmpty() && isZhuyinLetter(board.keys[k][0]);
            EXPECT_LE(displayWidth(board.keys[k]),
                      zhuyinCaption ? kMaxZhuyinCaptionWidth : kMaxCaptionWidth)
                << board.keys[k].toStdString();
            EXPECT_LE(displayWidth(board.titles[k]), kMaxTitleWidth)
                << board.titles[k].toStdString();
            // A caption or title with "&" would lose it to the access-key convention.
            EXPECT_FALSE(board.keys[k].contains('&') || board.titles[k].contains('&'));
            if (!board.cells[k].isEmpty()) {
                EXPECT_FALSE(board.keys[k].isEmpty());
                EXPECT_FALSE(board.titles[k].isEmpty());
            }
        }
    }
}

TEST_P(TableSet, SymbolsSitOnSymbolKeysAndAmpersandCellsInAsciiGroups) {
    for (int b = 0; b < kBoardCount; ++b) {
        const int ampersandKey = kBoards[b].ampersandKey;
        const int ampersandCell = kBoards[b].ampersandCell;
        for (int k = 0; k < kKeyCount; ++k) {
            SCOPED_TRACE(std::string(kBoards[b].name) + " key " + std::to_string(k));
            const QStringList cells = splitCharacters(data_->boards[b].cells[k]);
            if (k == ampersandKey) {
                // The keyboard shows and types "&" on that cell, so whatever the file holds
                // there can never be typed: it must be the ampersand itself.
                ASSERT_GT(cells.size(), ampersandCell);
                EXPECT_EQ(cells[ampersandCell], QStringLiteral("&"));
                for (const QString& ch : cells) EXPECT_TRUE(isAscii(ch)) << ch.toStdString();
            } else if (kSymbolKeys[b].contains(k)) {
                EXPECT_FALSE(cells.isEmpty());
                for (const QString& ch : cells) EXPECT_FALSE(isHanzi(ch)) << ch.toStdString();
            } else {
                for (const QString& ch : cells) EXPECT_TRUE(isHanzi(ch)) << ch.toStdString();
            }
        }
    }
}

// The first reading of each character's hint, without its tone: 的 -> ㄉㄜ.
QHash<QString, QString> firstReadings(const TableData& data) {
    QHash<QString, QString> readings;
    for (int i = 0; i < data.hintCount; ++i) {
        const QString line = data.hintLines[i].toString();
        const QString ch = firstCharacter(line);
        if (readings.contains(ch)) continue;  // the keyboard finds the first line
        qsizetype at = ch.size();
        if (at < line.size() && line[at] == QChar(0x02D9)) ++at;  // the light tone's mark
        QString reading;
        while (at < line.size() && isZhuyinLetter(line[at])) reading += line[at++];
        readings.insert(ch, reading);
    }
    return readings;
}

// On the zhuyin set's phonetic boards the characters run in zhuyin order of their reading
// (ㄅ ㄆ ㄇ ... ㄙ, then the syllables without an initial; Unicode keeps the letters in that
// order), a colour band holds whole initials, and each key is captioned with the reading of its
// first character, marked "+" where it goes on with the syllable of the key before.
TEST_P(TableSet, ZhuyinBoardsRunInZhuyinOrderWithTheirReadingsAsCaptions) {
    if (GetParam().alphabet != Alphabet::Zhuyin) GTEST_SKIP() << "pinyin captions";
    const QHash<QString, QString> readings = firstReadings(*data_);
    for (int b : {0, 1}) {
        const BoardTables& board = data_->boards[b];
        QString previous;  // reading of the last character seen
        std::map<QChar, int> bandOfLetter;
        int keysSeen = 0;
        for (int k = 0; k < kKeyCount; ++k) {
            if (kSymbolKeys[b].contains(k) || (b == 0 && k == kCentreKey)) continue;
            if (k == kBoards[b].ampersandKey) continue;
            const QStringList cells = splitCharacters(board.cells[k]);
            if (cells.isEmpty()) continue;
            SCOPED_TRACE(std::string(kBoards[b].name) + " key " + std::to_string(k));
            ++keysSeen;
            // The band: how many bands close before the key.
            const BandEnds& ends = kBoards[b].bandEnds;
            const int band =
                int(std::count_if(ends.begin(), ends.end(), [&](int end) { return end < k; }));
            const QString first = readings.value(cells.front());
            ASSERT_FALSE(first.isEmpty()) << cells.front().toStdString();
            const bool continues = first == previous;
            QString caption = first;
            if (continues && first.size() <= 2) caption += QLatin1Char('+');
            EXPECT_EQ(board.keys[k].toStdString(), caption.toStdString())
                << board.titles[k].toStdString();
            for (const QString& ch : cells) {
                const QString reading = readings.value(ch);
                ASSERT_FALSE(reading.isEmpty()) << ch.toStdString();
                EXPECT_LE(previous, reading) << ch.toStdString() << " (" << reading.toStdString()
                                             << ") after " << previous.toStdString();
                const auto it = bandOfLetter.emplace(reading.front(), band).first;
                EXPECT_EQ(it->second, band)
                    << ch.toStdString() << ": " << reading.left(1).toStdString()
                    << " spread over two bands";
                previous = reading;
            }
        }
        EXPECT_GT(keysSeen, 100) << kBoards[b].name;
    }
}

// The first Jyutping reading of each character's hint, without its tone: 行 -> hang.
QHash<QString, QString> firstJyutping(const TableData& data) {
    QHash<QString, QString> readings;
    for (int i = 0; i < data.hintCount; ++i) {
        const QString line = data.hintLines[i].toString();
        const QString ch = firstCharacter(line);
        if (readings.contains(ch)) continue;
        QString reading;
        for (qsizetype at = ch.size();
             at < line.size() && line[at] >= QLatin1Char('a') && line[at] <= QLatin1Char('z');
             ++at) {
            reading += line[at];
        }
        readings.insert(ch, reading);
    }
    return readings;
}

// Jyutping boards: syllables without an initial first, then by their letters; a colour band
// holds whole first letters (the vowels as one); each key is captioned with the reading of its
// first character in at most four letters (a final ng written N, then cut), marked "+" where it
// goes on with the syllable of the key before and the mark fits.
TEST_P(TableSet, JyutpingBoardsRunInOrderWithTheirReadingsAsCaptions) {
    if (GetParam().alphabet != Alphabet::Jyutping) GTEST_SKIP() << "not captioned by Jyutping";
    const QHash<QString, QString> readings = firstJyutping(*data_);
    auto orderKey = [](const QString& r) {
        const bool vowel = QStringLiteral("aeiou").contains(r.front());
        return std::pair{vowel ? QString() : r.left(1), r};
    };
    for (int b : {0, 1}) {
        const BoardTables& board = data_->boards[b];
        QString previous;
        std::map<QString, int> bandOfUnit;
        int keysSeen = 0;
        for (int k = 0; k < kKeyCount; ++k) {
            if (kSymbolKeys[b].contains(k) || (b == 0 && k == kCentreKey)) continue;
            if (k == kBoards[b].ampersandKey) continue;
            const QStringList cells = splitCharacters(board.cells[k]);
            if (cells.isEmpty()) continue;
            SCOPED_TRACE(std::string(kBoards[b].name) + " key " + std::to_string(k));
            ++keysSeen;
            const BandEnds& ends = kBoards[b].bandEnds;
            const int band =
                int(std::count_if(ends.begin(), ends.end(), [&](int end) { return end < k; }));
            const QString first = readings.value(cells.front());
            ASSERT_FALSE(first.isEmpty()) << cells.front().toStdString();
            QString caption = first;
            if (caption.size() > 4 && caption.endsWith(QLatin1String("ng")))
                caption = caption.chopped(2) + QLatin1Char('N');
            caption.truncate(4);
            if (first == previous && first.size() + 1 <= 4) caption = first + QLatin1Char('+');
            EXPECT_EQ(board.keys[k].toStdString(), caption.toStdString())
                << board.titles[k].toStdString();
            EXPECT_TRUE(board.titles[k].startsWith(first)) << board.titles[k].toStdString();
            for (const QString& ch : cells) {
                const QString reading = readings.value(ch);
                ASSERT_FALSE(reading.isEmpty()) << ch.toStdString();
                EXPECT_LE(orderKey(previous.isEmpty() ? reading : previous), orderKey(reading))
                    << ch.toStdString() << " (" << reading.toStdString() << ") after "
                    << previous.toStdString();
                const auto it = bandOfUnit.emplace(orderKey(reading).first, band).first;
                EXPECT_EQ(it->second, band) << ch.toStdString() << ": " << reading.toStdString()
                                            << " spread over two bands";
                previous = reading;
            }
        }
        EXPECT_GT(keysSeen, 100) << kBoards[b].name;
    }
}

// A Hong Kong user writes everyday Cantonese: its characters stand on the level I boards of
// both schemes, and a sentence of it is typed with picks and phrases alone.
TEST_P(TableSet, EverydayCantoneseIsOnLevelOneAndTypable) {
    if (GetParam().alphabet != Alphabet::Jyutping) GTEST_SKIP() << "not the Cantonese set";
    const QSet<QString> phonetic = hanziOf(0), radical = hanziOf(2);
    for (const QString& ch : splitCharacters(u"嘅咗哋嚟啲喺嘢瞓嗰啱佢冇唔")) {
        EXPECT_TRUE(phonetic.contains(ch) && radical.contains(ch)) << ch.toStdString();
    }
    // Each step types a phrase found after a picked head, else the picked character itself.
    const QSet<QString> onBoards = boardCharacters();
    for (const QString& sentence : {QStringLiteral("佢哋喺度食緊嘢"), QStringLiteral("唔該晒"),
                                    QStringLiteral("冇問題"), QStringLiteral("而家點解")}) {
        SCOPED_TRACE(sentence.toStdString());
        const QStringList chars = splitCharacters(sentence);
        int phrasesUsed = 0;
        for (qsizetype at = 0; at < chars.size();) {
            ASSERT_TRUE(onBoards.contains(chars[at])) << chars[at].toStdString();
            qsizetype taken = 1;
            if (const auto start = findPhraseStart(*data_, chars[at])) {
                for (int i = *start; i < data_->phraseCount && i < *start + kCellCount - 1; ++i) {
                    const QString phrase = data_->phraseLines[i].toString();
                    if (firstCharacter(phrase) != chars[at]) break;
                    const qsizetype n = characterCount(phrase);
                    if (n > taken && chars.mid(at, n).join(QString()) == phrase) taken = n;
                }
            }
            phrasesUsed += taken > 1 ? 1 : 0;
            at += taken;
        }
        EXPECT_GT(phrasesUsed, 0);
    }
}

TEST_P(TableSet, EachBoardHoldsEachHanziOnceAndLevelsSplitTheSet) {
    for (int b = 0; b < kBoardCount; ++b) {
        SCOPED_TRACE(kBoards[b].name);
        std::map<QString, int> keyOf;
        for (int k = 0; k < kKeyCount; ++k) {
            if (b == 0 && k == kCentreKey) continue;
            for (const QString& ch : splitCharacters(data_->boards[b].cells[k])) {
                if (!isHanzi(ch)) continue;
                const auto [it, fresh] = keyOf.emplace(ch, k);
                EXPECT_TRUE(fresh) << ch.toStdString() << " on keys " << it->second << " and " << k;
            }
        }
        if (b == 0) {
            // The centre key repeats characters that also stand on their syllable's key.
            const QString& centre = data_->boards[0].cells[kCentreKey];
            EXPECT_FALSE(centre.isEmpty());
            for (const QString& ch : splitCharacters(centre))
                EXPECT_TRUE(keyOf.contains(ch)) << ch.toStdString();
        }
    }
    // Level I of both schemes holds the same characters; level II holds others.
    EXPECT_EQ(hanziOf(0), hanziOf(2));
    EXPECT_FALSE(hanziOf(0).intersects(hanziOf(1)));
    EXPECT_FALSE(hanziOf(2).intersects(hanziOf(3)));
}

TEST_P(TableSet, PhrasesRunOncePerHeadAndAreFound) {
    const QStringList read = lines("wtt.txt");
    ASSERT_FALSE(read.isEmpty());
    ASSERT_LE(read.size(), kPhraseCapacity);
    EXPECT_EQ(data_->phraseCount, read.size());  // nothing skipped or cut off

    const QSet<QString> onBoards = boardCharacters();
    std::map<QString, int> runStart;
    std::map<QString, int> runLength;
    QSet<QString> seenLines;
    QString head;
    for (int i = 0; i < read.size(); ++i) {
        const QString& line = read[i];
        SCOPED_TRACE(line.toStdString());
        ASSERT_GE(characterCount(line), 2);  // a head and a tail
        for (const QString& ch : splitCharacters(line)) EXPECT_TRUE(isHanzi(ch));
        EXPECT_FALSE(seenLines.contains(line));
        seenLines.insert(line);
        const QString h = firstCharacter(line);
        if (h != head) {
            // Only the first run of a head can be found, so each head opens exactly one.
            EXPECT_FALSE(runStart.contains(h)) << "second run of " << h.toStdString();
            runStart[h] = i;
            head = h;
        }
        ++runLength[h];
    }
    ASSERT_LE(runStart.size(), std::size_t(kPhraseIndexCapacity));
    EXPECT_EQ(data_->phraseIndexCount, int(runStart.size()));
    for (const auto& [h, start] : runStart) {
        SCOPED_TRACE(h.toStdString());
        EXPECT_TRUE(onBoards.contains(h)) << "a head that no board shows";
        EXPECT_LE(runLength[h], kCellCount - 1);  // the grid offers 41 phrases
        EXPECT_EQ(findPhraseStart(*data_, h), std::optional<int>(start));
    }
}

TEST_P(TableSet, EveryShownCharacterHasAHint) {
    const QStringList read = lines("wttp.txt");
    ASSERT_LE(read.size(), kHintCapacity);
    EXPECT_EQ(data_->hintCount, read.size());
    QSet<QString> heads;
    for (const QString& line : read) {
        SCOPED_TRACE(line.toStdString());
        ASSERT_GE(characterCount(line), 2);
        EXPECT_FALSE(heads.contains(firstCharacter(line)));
        heads.insert(firstCharacter(line));
        EXPECT_LE(displayWidth(dropCharacters(line, 1)), kMaxTitleWidth);
    }
    // Whatever a cell can show alone: the boards, the symbol page, the greeting and the
    // phrase tails of one character.
    QSet<QString> shown = boardCharacters();
    for (const QString& ch : splitCharacters(data_->symbolLine)) shown.insert(ch);
    for (const QString& ch : splitCharacters(data_->startLine)) shown.insert(ch);
    for (int i = 0; i < data_->phraseCount; ++i) {
        const QString tail = dropCharacters(data_->phraseLines[i], 1);
        if (characterCount(tail) == 1) shown.insert(tail);
    }
    for (const QString& ch : shown) {
        const auto hint = findHint(*data_, ch);
        EXPECT_TRUE(hint && !hint->isEmpty()) << ch.toStdString();
    }
}

TEST_P(TableSet, SymbolPageAndGreetingFit) {
    const int symbols = int(characterCount(data_->symbolLine));
    EXPECT_GT(symbols, 0);
    EXPECT_LE(symbols, kCellCount - 1);  // the back cell takes the 42nd place
    for (const QString& ch : splitCharacters(data_->symbolLine)) {
        EXPECT_FALSE(isAscii(ch) || isHanzi(ch)) << ch.toStdString();
    }
    EXPECT_GT(characterCount(data_->startLine), 0);
    EXPECT_LE(characterCount(data_->startLine), 24);  // cells 0-23
}

INSTANTIATE_TEST_SUITE_P(Bundled, TableSet, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qelvan
