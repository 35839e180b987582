#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "data/boards.h"
#include "data/table_data.h"
#include "platform/desktop.h"

namespace qelvan {

// A 16-bit truth value: true is stored as -1, false as 0, and any non-zero value is true.
class Truth {
  public:
    constexpr Truth(bool value = false) : value_(value ? -1 : 0) {}
    constexpr operator bool() const { return value_ != 0; }
    constexpr std::int16_t raw() const { return value_; }

  private:
    std::int16_t value_;
};

inline constexpr int kUndoCapacity = 403;  // sentLengths positions 0-402
inline constexpr int kUndoLimit = 400;     // above this depth the grid starts over

// Everything one keyboard window knows: the tables read at its start-up and the input state
// its handlers share. Each window owns one for its whole life; the only thing the two windows'
// records share is table text that was read from the same bytes, which nothing changes.
struct KeyboardState : TableData {
    // Board and key
    std::int16_t curKey = 60;
    std::int16_t boardLevel = 0;
    std::int16_t boardScheme = 0;

    // Grid, association and undo
    std::int16_t gridState = 0;  // 0 group view, 1 association list, 2 after an association pick
    std::int16_t clickParity = 0;
    std::int16_t clickA = 100;  // two values outside 0-41 that differ: no repeat before two clicks
    std::int16_t clickB = 50;
    std::int16_t assocOrigin = 0;
    std::int16_t assocPick = 0;
    Truth symbolPage;
    std::array<QString, kCellCount> groupGrid;
    std::array<QString, kCellCount> assocGrid;
    std::int16_t undoDepth = 0;
    std::array<std::int16_t, kUndoCapacity> sentLengths{};

    // Auto-repeat
    std::int16_t repeatKind = 0;  // 0 none, 1 space, 2 backspace, 3 arrow, 4 delete
    std::int16_t repeatArrow = 0;

    // Hover
    std::int16_t hoverCell = 100;  // 50 or more: none
    Colour hoverCellColour = 0;
    std::int16_t hoverKey = 100;  // 500 or less: none
    Colour hoverKeyColour = 0;
    QString savedTitle;

    // Windows
    WindowHandle targetWindow = 0;
    WindowHandle desktopWindow = 0;
    Truth trayShown;
    Truth switchOffsetKnown;
    std::int16_t switchOffset = 0;  // twips

    // Composition board only
    QString pasteBuffer;
    std::int16_t pasteKind = 0;  // 0 nothing to put back, 1 whole text sent, 2 selection sent

    const Board& board() const { return kBoards[boardNumber(boardScheme, boardLevel)]; }
    const BoardTables& boardTables() const { return boards[boardNumber(boardScheme, boardLevel)]; }
};

}  // namespace qelvan
