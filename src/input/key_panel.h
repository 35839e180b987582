#pragma once

#include <QStringView>

namespace qelvan {

class KeyboardWindow;

// Cell i takes character i + 1 of the text; cells past its end are emptied.
void fillGrid(KeyboardWindow& window, QStringView text);
// As fillGrid, but the ampersand cell shows "&" whatever the text holds there.
void fillGridAmp(KeyboardWindow& window, QStringView text, int ampersandCell);

// Pointer over key 1000-1120: the key's group fills the grid and the title, the key turns
// white, and the grid's pick state starts over.
void keyHover(KeyboardWindow& window, int keyNumber);
// Mouse-down on a key: left hands the output back and puts the pointer on the grid.
void keyPress(KeyboardWindow& window, int keyNumber, int button);
// Mouse-up on a key: the right button switches to the other window. (Switching while the button
// is still down would leave the toolkit's pointer grab with the hidden window, and the window
// shown would get no pointer movements until the next click.)
void keyRelease(KeyboardWindow& window, int keyNumber, int button);

// Hides this window and shows the other so that their key panels cover the same place.
void switchWindows(KeyboardWindow& from);

}  // namespace qelvan
