/*
 * Turns a TableSet into files on disk. writeTables builds the lines of each file and passes them
 * to writeLines, which encodes the whole file in memory before it touches the disk. The first
 * error ends the run and is returned; files finished before it stay in place, so the folder can
 * then hold a mix of new and old tables.
 */
#include "table_writer.h"

#include <QDir>
#include <QSaveFile>
#include <cstdio>
#include <vector>

namespace tablegen {
namespace {

// Returns no value on success. An empty list of lines still produces a file, holding at most the
// byte order mark.
std::optional<QString> writeLines(const QDir& dir, const char* name, const std::vector<Text>& lines,
                                  const Big5Repertoire& big5, bool utf8) {
    // A UTF-8 file starts with a byte order mark: that is how the keyboard tells it from Big5.
    QByteArray bytes = utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        bool ok = false;
        if (utf8) {
            // UTF-8 could encode characters outside the repertoire, so they are checked for here;
            // the other branch learns of them from encode.
            ok = big5.isAllowed(lines[n]);
            bytes += toQString(lines[n]).toUtf8();
        } else {
            bytes += big5.encode(lines[n], &ok);
        }
        if (!ok) {
            return QStringLiteral("%1 line %2 holds a character outside Big5: %3")
                .arg(QString::fromLatin1(name))
                .arg(n + 1)
                .arg(toQString(lines[n]));
        }
        bytes += "\r\n";
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed or
    // short write leaves an existing table as it was.
    QSaveFile file(dir.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> writeTables(const TableSet& set, const Big5Repertoire& big5,
                                   const QString& folder) {
    QDir dir(folder);
    // Creates the folder itself along with any missing parents, and succeeds if it already exists.
    if (!dir.mkpath(QStringLiteral("."))) return QStringLiteral("cannot create %1").arg(folder);
    static const char* const kNames[4][3] = {{"a1.txt", "a2.txt", "a3.txt"},
                                             {"b1.txt", "b2.txt", "b3.txt"},
                                             {"c1.txt", "c2.txt", "c3.txt"},
                                             {"d1.txt", "d2.txt", "d3.txt"}};
    for (int b = 0; b < 4; ++b) {
        const BoardText& board = set.boards[b];
        // The order has to match the columns of kNames: titles go to the files numbered 1, cells
        // to 2 and captions to 3.
        const std::array<const std::array<Text, kKeys>*, 3> tables = {&board.titles, &board.cells,
                                                                      &board.captions};
        for (int t = 0; t < 3; ++t) {
            std::vector<Text> lines;
            for (int k = 0; k < kKeys; ++k) {
                char prefix[8];
                std::snprintf(prefix, sizeof prefix, "%03d:", k);
                const std::string p(prefix);
                // The prefix is plain ASCII, so each char widens directly to one character of
                // Text.
                lines.push_back(Text(p.begin(), p.end()) + (*tables[t])[k]);
            }
            if (auto error = writeLines(dir, kNames[b][t], lines, big5, set.utf8)) return error;
        }
    }
    if (auto error = writeLines(dir, "e.txt", {set.symbolPage}, big5, set.utf8)) return error;
    if (auto error = writeLines(dir, "G.txt", {set.greeting}, big5, set.utf8)) return error;
    // Phrases and hints are written as they stand, without a key prefix.
    if (auto error = writeLines(dir, "wtt.txt", set.phrases, big5, set.utf8)) return error;
    if (auto error = writeLines(dir, "wttp.txt", set.hints, big5, set.utf8)) return error;
    return std::nullopt;
}

}  // namespace tablegen
