#pragma once

namespace qelvan {

class KeyboardWindow;

// The minimise button: the tray icon appears and the window hides.
void minimiseToTray(KeyboardWindow& window);
// A tray event with its button code: code 1 shows a hidden window and hides a shown one.
void trayEvent(KeyboardWindow& window, int button);

}  // namespace qelvan
