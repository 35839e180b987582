#include "data/table_files.h"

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
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Lost a race with another creator: the file is there now, which is all we need.
            if (QFileInfo::exists(path)) continue;
            return TableFileError{path, file.errorString()};
        }
    }
    return std::nullopt;
}

TableLines readTableLines(const QString& path, qsizetype maxLines) {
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
    if (file.error() != QFileDevice::NoError) {
        result.error = TableFileError{path, file.errorString()};
        return result;
    }
    QByteArrayView rest(bytes);
    auto encoding = TableEncoding::Big5;
    if (rest.startsWith(QByteArrayView(kUtf8Bom, 3))) {
        encoding = TableEncoding::Utf8;
        rest = rest.sliced(3);
    }
    // Big5 trail bytes are never CR or LF, so lines can be cut before decoding.
    while (!rest.isEmpty() && (maxLines < 0 || result.lines.size() < maxLines)) {
        qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r')) line.chop(1);
        result.lines << decodeTableLine(line, encoding);
    }
    return result;
}

std::optional<TableFileError> readBoardFile(const QString& path,
                                            std::array<QString, kKeyCount>& table) {
    TableLines read = readTableLines(path, kKeyCount);
    if (read.error) return read.error;
    for (qsizetype n = 0; n < read.lines.size(); ++n) table[n] = dropCharacters(read.lines[n], 4);
    return std::nullopt;
}

std::optional<TableFileError> loadTables(const QDir& dir, TableData& data) {
    static constexpr const char* kBoardFiles[kBoardCount][3] = {{"a1.txt", "a2.txt", "a3.txt"},
                                                                {"b1.txt", "b2.txt", "b3.txt"},
                                                                {"c1.txt", "c2.txt", "c3.txt"},
                                                                {"d1.txt", "d2.txt", "d3.txt"}};
    for (int b = 0; b < kBoardCount; ++b) {
        BoardTables& board = data.boards[b];
        std::array<QString, kKeyCount>* tables[3] = {&board.titles, &board.cells, &board.keys};
        for (int t = 0; t < 3; ++t) {
            if (auto error = readBoardFile(pathIn(dir, kBoardFiles[b][t]), *tables[t]))
                return error;
        }
    }
    for (auto [name, target] :
         {std::pair{"e.txt", &data.symbolLine}, std::pair{"G.txt", &data.startLine}}) {
        TableLines read = readTableLines(pathIn(dir, name), 1);
        if (read.error) return read.error;
        if (!read.lines.isEmpty()) *target = read.lines.first();
    }
    return std::nullopt;
}

void buildPhraseIndexFromLines(const QStringList& lines, TableData& data) {
    data.phraseCount = 0;
    data.phraseIndexCount = 0;
    if (lines.isEmpty()) return;

    // The first line is stored and opens entry 0 whatever it holds.
    data.phraseLines[0] = lines.first();
    data.phraseCount = 1;
    QString head = firstCharacter(lines.first());
    data.phraseIndex[0] = head.isEmpty() ? QString() : head + QLatin1Char('1');
    data.phraseIndexCount = 1;

    for (qsizetype i = 1; i < lines.size() && data.phraseCount < kPhraseCapacity; ++i) {
        const QString& line = lines[i];
        if (line.isEmpty()) continue;
        data.phraseLines[data.phraseCount] = line;
        ++data.phraseCount;
        const QString c = firstCharacter(line);
        if (c != head && c != QLatin1String(" ")) {
            head = c;
            if (data.phraseIndexCount < kPhraseIndexCapacity) {
                data.phraseIndex[data.phraseIndexCount] = c + QString::number(data.phraseCount);
                ++data.phraseIndexCount;
            }
        }
    }
}

void loadHintsFromLines(const QStringList& lines, TableData& data) {
    data.hintCount = 0;
    for (const QString& line : lines) {
        if (data.hintCount >= kHintCapacity) break;
        if (line.isEmpty() || line.startsWith(QLatin1Char(' '))) continue;
        data.hintLines[data.hintCount] = line;
        ++data.hintCount;
    }
}

std::optional<TableFileError> buildPhraseIndex(const QDir& dir, TableData& data) {
    TableLines read = readTableLines(pathIn(dir, "wtt.txt"));
    if (read.error) return read.error;
    buildPhraseIndexFromLines(read.lines, data);
    return std::nullopt;
}

std::optional<TableFileError> loadHints(const QDir& dir, TableData& data) {
    TableLines read = readTableLines(pathIn(dir, "wttp.txt"));
    if (read.error) return read.error;
    loadHintsFromLines(read.lines, data);
    return std::nullopt;
}

}  // namespace qelvan
