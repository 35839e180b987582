#include <windows.h>

#include "platform/platform.h"

namespace qelvan {

// UI Automation clients reach Qt's windows whenever they start: nothing to watch.
void watchAssistiveTechnology(QObject* owner, std::function<void()> unreached) {
    (void)owner;
    (void)unreached;
}

bool screenReaderRunning() {
    BOOL running = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) && running;
}

}  // namespace qelvan
