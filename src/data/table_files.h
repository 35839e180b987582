#pragma once

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "data/table_data.h"
#include "data/text_lines.h"

namespace qelvan {

// The sixteen table files, in the order they are created and read.
inline const std::array<const char*, 16> kTableFileNames = {
    "a1.txt", "a2.txt", "a3.txt", "b1.txt", "b2.txt", "b3.txt", "c1.txt",  "c2.txt",
    "c3.txt", "d1.txt", "d2.txt", "d3.txt", "e.txt",  "G.txt",  "wtt.txt", "wttp.txt"};

// A table file that could not be created or read, with the system's reason.
struct TableFileError {
    QString fileName;
    QString reason;
    QString message() const;  // one line naming the file and the reason
};

// Creates each missing table file empty. Existing files are not opened, so a read-only
// directory holding the whole set is fine.
std::optional<TableFileError> ensureDataFiles(const QDir& dir);

// The lines of the table files read so far, each with a digest of the bytes it came from.
// Every read still reads the file; when its bytes are the ones read before, the lines read
// before are handed out again, shared instead of decoded and stored a second time.
class TableReadCache {
  public:
    std::optional<TextLines> find(const QString& path, qsizetype maxLines,
                                  const QByteArray& digest) const;
    void keep(const QString& path, qsizetype maxLines, const QByteArray& digest,
              const TextLines& lines);

  private:
    struct Entry {
        qsizetype maxLines;
        QByteArray digest;
        TextLines lines;
    };
    QHash<QString, Entry> entries_;
};

// Reads up to maxLines lines of a table file, decoded. CR LF and LF both end a line; the last
// line may lack its end. A file starting with the UTF-8 byte order mark is read as UTF-8.
struct TableLines {
    TextLines lines;
    std::optional<TableFileError> error;
};
TableLines readTableLines(const QString& path, qsizetype maxLines = -1,
                          TableReadCache* cache = nullptr);

// Fills one board table: line n (n <= 120) from its fifth character on.
std::optional<TableFileError> readBoardFile(const QString& path,
                                            std::array<QString, kKeyCount>& table,
                                            TableReadCache* cache = nullptr);

// The twelve board files, e.txt into symbolLine and G.txt into startLine.
std::optional<TableFileError> loadTables(const QDir& dir, TableData& data,
                                         TableReadCache* cache = nullptr);
// wtt.txt into phraseLines and the first-character index.
std::optional<TableFileError> buildPhraseIndex(const QDir& dir, TableData& data,
                                               TableReadCache* cache = nullptr);
// wttp.txt into hintLines.
std::optional<TableFileError> loadHints(const QDir& dir, TableData& data,
                                        TableReadCache* cache = nullptr);

// Fills the phrase list and its index from lines already read (the rule of buildPhraseIndex).
void buildPhraseIndexFromLines(const TextLines& lines, TableData& data);
// Keeps the hint lines (the rule of loadHints).
void loadHintsFromLines(const TextLines& lines, TableData& data);

}  // namespace qelvan
