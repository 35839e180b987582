#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "data/text_lines.h"

namespace qelvan {

inline constexpr int kKeyCount = 121;  // keys 0-120, column by column
inline constexpr int kCellCount = 42;  // 6 columns x 7 rows
inline constexpr int kBoardCount = 4;
inline constexpr int kPhraseCapacity = 200001;
inline constexpr int kPhraseIndexCapacity = 10001;
inline constexpr int kHintCapacity = 20001;

// The three tables of one board, position = key 0-120.
struct BoardTables {
    std::array<QString, kKeyCount> titles;  // boardTitles
    std::array<QString, kKeyCount> cells;   // boardCells
    std::array<QString, kKeyCount> keys;    // boardKeys: source of the key captions
};

// Everything a window reads from the table files, filled once at start-up. The capacities
// bound how many lines are kept; only the lines read take room. Positions never filled read
// as empty text, which the readers take as the end of the stored lines.
struct TableData {
    std::array<BoardTables, kBoardCount> boards;
    QString symbolLine;
    QString startLine;  // first line of G.txt; used by start-up only

    TextLines phraseLines;  // up to kPhraseCapacity
    std::int32_t phraseCount = 0;
    TextLines phraseIndex;  // up to kPhraseIndexCapacity
    std::int16_t phraseIndexCount = 0;
    TextLines hintLines;  // up to kHintCapacity
    std::int32_t hintCount = 0;
};

}  // namespace qelvan
