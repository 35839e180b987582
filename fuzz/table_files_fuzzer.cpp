// The table readers on a whole folder of table files made from one input.
//
// The input is the sixteen files in the order of kTableFileNames, separated by the byte 0x1F.
// Files after the last part are missing (start-up creates them empty); a part that is the
// single byte 0x1E becomes a folder where the file should be. Each input goes through the
// start-up reading path into a fresh TableData, then through the lookups, and the result is
// checked against what the readers promise.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "data/big5.h"
#include "data/characters.h"
#include "data/lookup.h"
#include "data/table_files.h"

using namespace qelvan;

namespace {

constexpr char kFileSeparator = '\x1F';
constexpr char kFolderMark = '\x1E';

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "table_files_fuzzer: %s\n", what);
    std::abort();
}
void require(bool ok, const char* what) {
    if (!ok) broken(what);
}

const QDir& workFolder() {
    // tmpfs when there is one: sixteen files are written for every input.
    static QTemporaryDir* dir = new QTemporaryDir(
        QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/qelvan-fuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/qelvan-fuzz-XXXXXX"));
    static QDir folder(dir->path());
    return folder;
}

void clearFolder(const QDir& folder) {
    for (const char* name : kTableFileNames) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        if (!QFile::remove(path)) QDir(path).removeRecursively();
    }
}

// The file's lines decoded one by one, as the readers must see them.
QStringList linesOneByOne(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    auto encoding = TableEncoding::Big5;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = TableEncoding::Utf8;
        bytes.remove(0, 3);
    }
    QStringList lines;
    QByteArrayView rest(bytes);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r')) line.chop(1);
        if (encoding == TableEncoding::Big5) {
            lines << decodeBig5(line);
        } else {  // a U+FEFF opening a line is text too
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                            QStringConverter::Flag::Stateless);
            lines << QString(utf8.decode(line));
        }
    }
    return lines;
}

// The text of the stored lines as the lookups see them, and what they must answer.
void checkLookups(const TableData& data, QStringView text) {
    if (const auto start = findPhraseStart(data, text)) {
        require(*start >= 0 && *start < data.phraseCount, "phrase start outside the stored lines");
        require(QStringView(data.phraseLines[*start]).startsWith(text),
                "phrase start at a line of another head");
    }
    if (const auto hint = findHint(data, text)) {
        bool found = false;
        for (int i = 0; i < data.hintCount && !found; ++i)
            found = data.hintLines[i] == text.toString() + *hint;
        require(found, "hint that is no stored line's tail");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const QDir& folder = workFolder();
    clearFolder(folder);

    const QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const QList<QByteArray> parts = input.split(kFileSeparator);
    std::optional<QString> firstFolder;
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(kTableFileNames.size()); ++i) {
        const QString name = QString::fromLatin1(kTableFileNames[i]);
        if (parts[i] == QByteArray(1, kFolderMark)) {
            require(folder.mkdir(name), "cannot make a folder");
            if (!firstFolder) firstFolder = folder.filePath(name);
            continue;
        }
        QFile file(folder.filePath(name));
        require(file.open(QIODevice::WriteOnly), "cannot write a table file");
        file.write(parts[i]);
    }

    // The reading half of a window's start-up, in its order.
    auto data = std::make_unique<TableData>();
    TableReadCache cache;
    std::optional<TableFileError> error = ensureDataFiles(folder);
    if (!error) error = loadTables(folder, *data, &cache);
    if (!error) error = buildPhraseIndex(folder, *data, &cache);
    if (!error) error = loadHints(folder, *data, &cache);

    // A folder in place of a file is the only thing here that may stop the start, and the
    // error names the first such file read.
    require(error.has_value() == firstFolder.has_value(), "start-up result");
    if (error) {
        require(error->fileName == *firstFolder, "error names another file");
        require(!error->reason.isEmpty() && error->message().contains(*firstFolder),
                "error without its reason or file");
        return 0;
    }
    for (const char* name : kTableFileNames)
        require(QFile::exists(folder.filePath(QString::fromLatin1(name))), "file not created");

    // The whole file is decoded at once: the lines must be those of decoding line by line.
    for (const char* name : kTableFileNames) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        const TableLines read = readTableLines(path);
        const QStringList expected = linesOneByOne(path);
        require(read.lines.size() == expected.size(), "line count differs from line by line");
        for (qsizetype i = 0; i < expected.size(); ++i)
            require(read.lines[i] == expected[i], "a line differs from decoding it alone");
    }

    // A second window's start-up on the same files gets the same tables, shared.
    auto again = std::make_unique<TableData>();
    require(!loadTables(folder, *again, &cache) && !buildPhraseIndex(folder, *again, &cache) &&
                !loadHints(folder, *again, &cache),
            "second reading failed");
    for (int b = 0; b < kBoardCount; ++b)
        require(again->boards[b].titles == data->boards[b].titles &&
                    again->boards[b].cells == data->boards[b].cells &&
                    again->boards[b].keys == data->boards[b].keys,
                "second reading of a board differs");
    require(again->symbolLine == data->symbolLine, "second reading of the symbols differs");
    require(again->phraseCount == data->phraseCount && again->hintCount == data->hintCount &&
                again->phraseIndexCount == data->phraseIndexCount,
            "second reading counts differ");
    for (int i = 0; i < data->phraseCount; ++i)
        require(again->phraseLines[i] == data->phraseLines[i], "second reading of a phrase");
    for (int i = 0; i < data->hintCount; ++i)
        require(again->hintLines[i] == data->hintLines[i], "second reading of a hint");

    require(data->phraseCount >= 0 && data->phraseCount <= kPhraseCapacity, "phrase count");
    require(data->phraseIndexCount >= 0 && data->phraseIndexCount <= kPhraseIndexCapacity,
            "index count");
    require(data->hintCount >= 0 && data->hintCount <= kHintCapacity, "hint count");
    for (int i = 0; i < data->hintCount; ++i)
        require(!data->hintLines[i].isEmpty() && !data->hintLines[i].startsWith(u' '),
                "kept an empty or indented hint line");

    // Whatever a pointer could point at: every index head, the heads of the stored phrases and
    // hints, the symbols and the characters of the first board's groups.
    for (int i = 0; i < data->phraseIndexCount; ++i)
        checkLookups(*data, firstCharacter(data->phraseIndex[i]));
    for (int i = 0; i < data->phraseCount && i < 64; ++i)
        checkLookups(*data, firstCharacter(data->phraseLines[i]));
    for (int i = 0; i < data->hintCount && i < 64; ++i)
        checkLookups(*data, firstCharacter(data->hintLines[i]));
    for (const QString& c : splitCharacters(data->symbolLine)) checkLookups(*data, c);
    for (const QString& group : data->boards[0].cells)
        for (const QString& c : splitCharacters(group)) checkLookups(*data, c);
    return 0;
}
