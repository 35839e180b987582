#include <windows.h>

#include <QTimer>

#include "platform/platform.h"

namespace qelvan {
namespace {

// How often the system's screen-reader flag is read: a reader turned on is followed within it.
constexpr int kScreenReaderPollMs = 1000;

}  // namespace

// UI Automation clients reach Qt's windows whenever they start: nothing to watch.
void watchAssistiveTechnology(QObject* owner, std::function<void()> unreached) {
    (void)owner;
    (void)unreached;
}

bool screenReaderRunning() {
    BOOL running = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) && running;
}

// A change of the flag is told only to top-level windows (WM_SETTINGCHANGE): it is read once a
// second instead, one system call.
void followScreenReader(QObject* owner, std::function<void(bool)> turned) {
    auto* poll = new QTimer(owner);
    poll->setInterval(kScreenReaderPollMs);
    QObject::connect(poll, &QTimer::timeout,
                     [turned = std::move(turned), was = screenReaderRunning()]() mutable {
                         const bool now = screenReaderRunning();
                         if (now == was) return;
                         was = now;
                         turned(now);
                     });
    poll->start();
}

// Not tried with the readers of Windows: the keyboard speaks such words itself.
bool screenReaderSaysAnnouncements() {
    return false;
}

}  // namespace qelvan
