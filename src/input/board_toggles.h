#pragma once

#include <array>

namespace qelvan {

class KeyboardWindow;

// Key captions from the board's key table: the first four characters of each entry.
void com2ss(KeyboardWindow& window, int boardNumber);
// Key colours from eight band boundaries (last key of each band; 0 = none).
void paintBands(KeyboardWindow& window, const std::array<int, 8>& bounds);

// The level (I/II) and scheme (pinyin/radical) toggles: switch the keys to the other board.
// The grid and the title keep what they show until the next key hover.
void toggleLevel(KeyboardWindow& window);
void toggleScheme(KeyboardWindow& window);

}  // namespace qelvan
