/*
 * Merges the code points of board cells, phrase lines and the symbol line into one set, dropping
 * duplicates.
 */
#include "data/table_characters.h"

namespace qelvan {

QSet<char32_t> tableCharacters(const TableData& data) {
    QSet<char32_t> all;
    auto add = [&all](QStringView text) {
        // Decoding to UTF-32 enters a surrogate pair as one character, not two halves.
        for (char32_t c : text.toUcs4()) all.insert(c);
    };
    for (const BoardTables& b : data.boards)
        for (const QString& cells : b.cells) add(cells);
    for (QStringView line : data.phraseLines) add(line);
    add(data.symbolLine);
    return all;
}

}  // namespace qelvan
