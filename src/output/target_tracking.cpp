#include "output/target_tracking.h"

#include "windows/keyboard_window.h"

namespace qelvan {

void applyCaptureRule(KeyboardWindow& window) {
    const WindowHandle foreground = window.desktop().foregroundWindow();
    // Both handles are read every time, before any comparison.
    const WindowHandle board = window.pair().compositionBoard().handle();
    const WindowHandle direct = window.pair().directWindow().handle();
    if (foreground != 0 && foreground != direct && foreground != board &&
        foreground != window.state.desktopWindow)
        window.state.targetWindow = foreground;
}

}  // namespace qelvan
