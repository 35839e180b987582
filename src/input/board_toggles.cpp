/*
 * Switches the keys from one board to another. Each toggle flips its own field of the window's
 * state between 0 and 1, sets its button's caption from the new value, then has the key captions
 * and band colours redone. The state must change first, because showCurrentBoard picks the board
 * from it.
 */
#include "input/board_toggles.h"

#include "data/characters.h"
#include "windows/keyboard_window.h"

namespace qelvan {
namespace {

void showCurrentBoard(KeyboardWindow& window) {
    const KeyboardState& s = window.state;
    com2ss(window, boardNumber(s.boardScheme, s.boardLevel));
    paintBands(window, s.board().bandBounds);
    // Away from the text box, so real keys don't land in it by surprise.
    window.control(ControlId::Space)->setFocus();
}

}  // namespace

void com2ss(KeyboardWindow& window, int number) {
    // A number outside the boards leaves the captions as they are.
    if (number < 0 || number >= kBoardCount) return;
    const BoardTables& tables = window.state.boards[number];
    for (int k = 0; k < kKeyCount; ++k)
        window.key(kFirstKey + k).setCaption(leftCharacters(tables.keys[k], 4));
}

// Every key is coloured on each call, so no band of the previous board remains.
void paintBands(KeyboardWindow& window, const std::array<int, 8>& bounds) {
    for (int key = kFirstKey; key < kFirstKey + kKeyCount; ++key)
        window.key(key).setBackColour(bandColour(key, bounds));
}

void toggleLevel(KeyboardWindow& window) {
    KeyboardState& s = window.state;
    s.boardLevel = static_cast<std::int16_t>((s.boardLevel + 1) % 2);
    window.control(ControlId::LevelToggle)
        ->setCaption(s.boardLevel == 1 ? QStringLiteral("Ⅱ") : QStringLiteral("Ⅰ"));
    showCurrentBoard(window);
}

void toggleScheme(KeyboardWindow& window) {
    KeyboardState& s = window.state;
    s.boardScheme = static_cast<std::int16_t>((s.boardScheme + 1) % 2);
    // The button names the scheme the next click switches to.
    window.control(ControlId::SchemeToggle)
        ->setCaption(s.boardScheme == 1 ? QStringLiteral("拼") : QStringLiteral("部"));
    showCurrentBoard(window);
}

}  // namespace qelvan
