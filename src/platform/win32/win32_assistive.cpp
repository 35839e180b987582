#include "platform/platform.h"

namespace qelvan {

// UI Automation clients reach Qt's windows whenever they start: nothing to watch.
void watchAssistiveTechnology(QObject* owner, std::function<void()> unreached) {
    (void)owner;
    (void)unreached;
}

}  // namespace qelvan
