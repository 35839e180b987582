/*
 * Loads the table files into TableData and creates the missing ones empty. Reads go through
 * readTableLines, which takes in the whole file, asks the cache by digest, and decodes the bytes
 * only when no earlier read matches. Board files fill fixed arrays by key, while the phrase and
 * hint files become line lists, the phrases with an index of where runs of the same first
 * character start. The first failure ends a call and comes back as a TableFileError, so tables
 * filled before it keep their new contents.
 */
#include "data/table_files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "data/big5.h"
#include "data/characters.h"

namespace qelvan {
namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

QString pathIn(const QDir& dir, const char* name) {
    return dir.filePath(QString::fromLatin1(name));
}

}  // namespace

QString TableFileError::message() const {
    return QStringLiteral("Cannot read the table file %1: %2").arg(fileName, reason);
}

std::optional<TableFileError> ensureDataFiles(const QDir& dir) {
    for (const char* name : kTableFileNames) {
        const QString path = pathIn(dir, name);
        if (QFileInfo::exists(path)) continue;  // never opened for writing: may be read-only
        QFile file(path);
        // NewOnly makes the open fail if the file has appeared since the check, so contents
        // written by another creator are not truncated.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Lost a race with another creator: the file is there now, which is all we need.
            if (QFileInfo::exists(path)) continue;
            return TableFileError{path, file.errorString()};
        }
    }
    return std::nullopt;
}

std::optional<TextLines> TableReadCache::find(const QString& path, qsizetype maxLines,
                                              const QByteArray& digest) const {
    const auto it = entries_.constFind(path);
    if (it == entries_.cend() || it->maxLines != maxLines || it->digest != digest)
        return std::nullopt;
    return it->lines;
}

void TableReadCache::keep(const QString& path, qsizetype maxLines, const QByteArray& digest,
                          const TextLines& lines) {
    // One entry is held per path, so changed bytes or another limit replace the lines kept before;
    // tables sharing the old lines keep them alive.
    entries_.insert(path, Entry{maxLines, digest, lines});
}

TableLines readTableLines(const QString& path, qsizetype maxLines, TableReadCache* cache) {
    TableLines result;
    QFile file(path);
    if (QFileInfo(path).isDir()) {
        result.error = TableFileError{path, QStringLiteral("it is a directory")};
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = TableFileError{path, file.errorString()};
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading fails; without this check a broken read would
    // pass for a short or empty file.
    if (file.error() != QFileDevice::NoError) {
        result.error = TableFileError{path, file.errorString()};
        return result;
    }
    QByteArray digest;
    if (cache) {
        // The digest covers the whole file, lines beyond maxLines included, so a change there also
        // leads to a fresh decode.
        digest = QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
        if (auto known = cache->find(path, maxLines, digest)) {
            result.lines = *known;
            return result;
        }
    }
    QByteArrayView rest(bytes);
    auto encoding = TableEncoding::Big5;
    if (rest.startsWith(QByteArrayView(kUtf8Bom, 3))) {
        encoding = TableEncoding::Utf8;
        rest = rest.sliced(3);
    }
    // Cutting raw bytes at LF works because 0x0A is never part of a multi-byte character in Big5
    // or UTF-8. For ab LF cd with maxLines 1, lf is 2 and end 3, which leaves ab LF. A negative
    // limit takes the whole file.
    if (maxLines >= 0) {  // only the lines wanted are decoded, so only they are kept
        qsizetype end = 0;
        for (qsizetype n = 0; n < maxLines && end < rest.size(); ++n) {
            const qsizetype lf = rest.indexOf('\n', end);
            end = lf < 0 ? rest.size() : lf + 1;
        }
        rest = rest.first(end);
    }
    result.lines = TextLines::fromText(decodeTableText(rest, encoding));
    if (cache) cache->keep(path, maxLines, digest, result.lines);
    return result;
}

std::optional<TableFileError> readBoardFile(const QString& path,
                                            std::array<QString, kKeyCount>& table,
                                            TableReadCache* cache) {
    TableLines read = readTableLines(path, kKeyCount, cache);
    if (read.error) return read.error;
    // The limit given to readTableLines keeps n inside the table; a shorter file leaves the
    // remaining entries as they were.
    for (qsizetype n = 0; n < read.lines.size(); ++n) table[n] = dropCharacters(read.lines[n], 4);
    return std::nullopt;
}

std::optional<TableFileError> loadTables(const QDir& dir, TableData& data, TableReadCache* cache) {
    static constexpr const char* kBoardFiles[kBoardCount][3] = {{"a1.txt", "a2.txt", "a3.txt"},
                                                                {"b1.txt", "b2.txt", "b3.txt"},
                                                                {"c1.txt", "c2.txt", "c3.txt"},
                                                                {"d1.txt", "d2.txt", "d3.txt"}};
    for (int b = 0; b < kBoardCount; ++b) {
        BoardTables& board = data.boards[b];
        // The pointers follow the columns of kBoardFiles, so changing one order without the other
        // would load titles, cells or keys into the wrong table.
        std::array<QString, kKeyCount>* tables[3] = {&board.titles, &board.cells, &board.keys};
        for (int t = 0; t < 3; ++t) {
            if (auto error = readBoardFile(pathIn(dir, kBoardFiles[b][t]), *tables[t], cache))
                return error;
        }
    }
    for (auto [name, target] :
         {std::pair{"e.txt", &data.symbolLine}, std::pair{"G.txt", &data.startLine}}) {
        TableLines read = readTableLines(pathIn(dir, name), 1, cache);
        if (read.error) return read.error;
        if (!read.lines.isEmpty()) *target = read.lines[0].toString();
    }
    return std::nullopt;
}

// An index entry is a first character followed by the one-based position of the phrase that opens
// its run: the lines 天a, 天b, 地c give 天1 and 地3. Only a change of head opens an entry, so a
// character that returns after another one gets a second entry.
void buildPhraseIndexFromLines(const TextLines& lines, TableData& data) {
    data.phraseLines = TextLines();
    data.phraseIndex = TextLines();
    data.phraseCount = 0;
    data.phraseIndexCount = 0;
    if (lines.isEmpty()) return;

    // Usually every line is kept: then the lines read are the phrase list, shared.
    bool keepsAll = lines.size() <= kPhraseCapacity;
    // The check starts at the second line because the first is stored even when empty; an empty
    // line after it must be left out, which rules out sharing.
    for (qsizetype i = 1; keepsAll && i < lines.size(); ++i) keepsAll = !lines[i].isEmpty();
    const auto keep = [&](QStringView line) {
        if (!keepsAll) data.phraseLines.append(line);
        ++data.phraseCount;
    };

    // The first line is stored and opens entry 0 whatever it holds.
    keep(lines[0]);
    QStringView head = firstCharacterView(lines[0]);  // views into lines, which outlive the loop
    data.phraseIndex.append(head.isEmpty() ? QString() : head.toString() + QLatin1Char('1'));
    data.phraseIndexCount = 1;

    for (qsizetype i = 1; i < lines.size() && data.phraseCount < kPhraseCapacity; ++i) {
        const QStringView line = lines[i];
        if (line.isEmpty()) continue;
        keep(line);
        const QStringView c = firstCharacterView(line);
        // A phrase starting with a space is stored, but neither opens an entry nor ends the
        // current run.
        if (c != head && c != u" ") {
            head = c;
            if (data.phraseIndexCount < kPhraseIndexCapacity) {
                data.phraseIndex.append(c.toString() + QString::number(data.phraseCount));
                ++data.phraseIndexCount;
            }
        }
    }
    if (keepsAll) data.phraseLines = lines;
    data.phraseLines.squeeze();
    data.phraseIndex.squeeze();
}

// Empty lines and lines starting with a space are dropped. One such line rules out sharing: a, an
// empty line and b are copied as two lines, with hintCount 2.
void loadHintsFromLines(const TextLines& lines, TableData& data) {
    const auto kept = [](QStringView line) { return !line.isEmpty() && !line.startsWith(u' '); };
    data.hintLines = TextLines();
    data.hintCount = 0;
    bool keepsAll = lines.size() <= kHintCapacity;
    for (qsizetype i = 0; keepsAll && i < lines.size(); ++i) keepsAll = kept(lines[i]);
    if (keepsAll) {  // the lines read are the hint list, shared
        data.hintLines = lines;
        data.hintCount = std::int32_t(lines.size());
        return;
    }
    for (qsizetype i = 0; i < lines.size() && data.hintCount < kHintCapacity; ++i) {
        if (!kept(lines[i])) continue;
        data.hintLines.append(lines[i]);
        ++data.hintCount;
    }
    data.hintLines.squeeze();
}

std::optional<TableFileError> buildPhraseIndex(const QDir& dir, TableData& data,
                                               TableReadCache* cache) {
    // The whole file is read because the capacity counts kept phrases, and skipped empty lines do
    // not use it up.
    TableLines read = readTableLines(pathIn(dir, "wtt.txt"), -1, cache);
    if (read.error) return read.error;
    buildPhraseIndexFromLines(read.lines, data);
    return std::nullopt;
}

std::optional<TableFileError> loadHints(const QDir& dir, TableData& data, TableReadCache* cache) {
    TableLines read = readTableLines(pathIn(dir, "wttp.txt"), -1, cache);
    if (read.error) return read.error;
    loadHintsFromLines(read.lines, data);
    return std::nullopt;
}

}  // namespace qelvan
