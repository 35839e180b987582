#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "data/table_data.h"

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

// Reads up to maxLines lines of a table file, decoded. CR LF and LF both end a line; the last
// line may lack its end. A file starting with the UTF-8 byte order mark is read as UTF-8.
struct TableLines {
    QStringList lines;
    std::optional<TableFileError> error;
};
TableLines readTableLines(const QString& path, qsizetype maxLines = -1);

// Fills one board table: line n (n <= 120) from its fifth character on.
std::optional<TableFileError> readBoardFile(const QString& path,
                                            std::array<QString, kKeyCount>& table);

// The twelve board files, e.txt into symbolLine and G.txt into startLine.
std::optional<TableFileError> loadTables(const QDir& dir, TableData& data);
// wtt.txt into phraseLines and the first-character index.
std::optional<TableFileError> buildPhraseIndex(const QDir& dir, TableData& data);
// wttp.txt into hintLines.
std::optional<TableFileError> loadHints(const QDir& dir, TableData& data);

// Fills the phrase list and its index from lines already read (the rule of buildPhraseIndex).
void buildPhraseIndexFromLines(const QStringList& lines, TableData& data);
// Keeps the hint lines (the rule of loadHints).
void loadHintsFromLines(const QStringList& lines, TableData& data);

}  // namespace qelvan
