#include "windows/frame.h"

#include "output/pacing.h"
#include "output/pause.h"
#include "windows/keyboard_window.h"

namespace qelvan {

void minimiseToTray(KeyboardWindow& window) {
    pause(pauseFor(Paced::Minimise, window.isComposition()));
    // Without a tray there would be no way back to a hidden keyboard.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    window.tray().setVisible(true);
    window.hide();
    window.state.trayShown = false;  // so the next tray click shows the window
}

void trayEvent(KeyboardWindow& window, int button) {
    if (button != LeftButton) return;
    if (window.state.trayShown) {
        window.hide();
        window.state.trayShown = false;
    } else {
        window.show();
        window.state.trayShown = true;
    }
}

}  // namespace qelvan
