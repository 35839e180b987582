#pragma once

#include <QStringView>

namespace qelvan {

class KeyboardWindow;

// Mouse-down on cell 0-41: a left click types the cell's text and moves the grid on (group
// view, association list, symbol page); a right click takes the newest send back.
void cellMouseDown(KeyboardWindow& window, int cell, int button);

// Shows the symbol page: the text's characters around the back cell, which reads "返回".
void showSymbolPage(KeyboardWindow& window, int backCell, QStringView symbols);

}  // namespace qelvan
