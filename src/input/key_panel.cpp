/*
 * Hovering a key loads its characters and title from the board's tables into the grid and resets
 * the pick state. A left press resets that state again, returns the focus to the output and sends
 * the pointer to the middle cell, while a right release swaps the two windows. The colours and
 * title saved here are read back by cellHover once the pointer moves on to the grid.
 */
#include "input/key_panel.h"

#include <cmath>

#include "data/characters.h"
#include "input/landmarks.h"
#include "input/pointer_placement.h"
#include "output/target_tracking.h"
#include "windows/keyboard_window.h"

namespace qelvan {
namespace {

constexpr Colour kHoveredKey = 0xFFFFFF;

void startGridOver(KeyboardState& s, int keyNumber) {
    s.gridState = 0;
    s.undoDepth = 0;
    s.clickA = 100;
    s.clickB = 50;
    s.symbolPage = false;
    s.curKey = static_cast<std::int16_t>(keyNumber - kFirstKey);
}

}  // namespace

void fillGrid(KeyboardWindow& window, QStringView text) {
    const QStringList characters = splitCharacters(text, kCellCount);
    for (int i = 0; i < kCellCount; ++i)
        window.cell(i).setCaption(i < characters.size() ? characters[i] : QString());
}

void fillGridAmp(KeyboardWindow& window, QStringView text, int ampersandCell) {
    fillGrid(window, text);
    // A lone & in a button caption marks a shortcut letter, so it takes two to show one.
    window.cell(ampersandCell).setCaption(QStringLiteral("&&"));
}

void keyHover(KeyboardWindow& window, int keyNumber) {
    KeyboardState& s = window.state;
    startGridOver(s, keyNumber);
    window.setPointer(PointerShape::Arrow);
    for (int i = 0; i < kCellCount; ++i) window.cell(i).setFontSize(kGroupFont);
    if (s.hoverCell < 50) window.cell(s.hoverCell).setBackColour(s.hoverCellColour);

    ControlButton& key = window.key(keyNumber);
    const Colour before = key.backColour();
    key.setBackColour(kHoveredKey);
    // A repeated hover would read back white, so the key's own colour is saved only when the key
    // changes.
    if (s.hoverKey != keyNumber) {
        if (s.hoverKey > 500) window.key(s.hoverKey).setBackColour(s.hoverKeyColour);
        s.hoverKey = static_cast<std::int16_t>(keyNumber);
        s.hoverKeyColour = before;  // kept while the pointer stays on this key
    }

    const Board& board = s.board();
    const BoardTables& tables = s.boardTables();
    const int k = keyNumber - kFirstKey;
    if (keyNumber == board.ampersandKey)
        fillGridAmp(window, tables.cells[k], board.ampersandCell);
    else
        fillGrid(window, tables.cells[k]);
    window.title().setCaption(tables.titles[k]);
    // Taken from the cells after filling, so the copy holds the doubled ampersand too.
    for (int i = 0; i < kCellCount; ++i) s.groupGrid[i] = window.cell(i).caption();
    applyCaptureRule(window);
    // Read back after applyCaptureRule, so a title set there is the one cellHover restores.
    s.savedTitle = window.title().caption();
}

void keyPress(KeyboardWindow& window, int keyNumber, int button) {
    startGridOver(window.state, keyNumber);
    if (button == LeftButton) {
        window.focusOutput();
        pointToCell(window, kMiddleCell);
    }
}

void keyRelease(KeyboardWindow& window, int, int button) {
    if (button == RightButton) switchWindows(window);
}

void switchWindows(KeyboardWindow& from) {
    KeyboardState& s = from.state;
    KeyboardWindow& direct = from.pair().directWindow();
    KeyboardWindow& board = from.pair().compositionBoard();
    if (!s.switchOffsetKnown) {
        // Measured from the two layouts once per window; the windows may move, the panels don't.
        const double directTop = direct.key(kCentreKey).y() * kTwipsPerPixel;
        const double boardTop = board.key(kCentreKey).y() * kTwipsPerPixel;
        // In twips: with the centre keys at 1500 on the board and 900 on the direct window the
        // offset is 600, so the direct window goes 600 lower than the board and both keys meet at
        // the board's top + 1500.
        s.switchOffset = static_cast<std::int16_t>(std::lrint(boardTop - directTop));
        s.switchOffsetKnown = true;
    }
    from.hide();
    if (from.isComposition()) {
        direct.moveToTwips(board.leftTwips(), board.topTwips() + s.switchOffset);
        direct.show();
    } else {
        board.moveToTwips(direct.leftTwips(), direct.topTwips() - s.switchOffset);
        board.show();
    }
}

}  // namespace qelvan
