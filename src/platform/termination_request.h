#pragma once

#include <QObject>
#include <functional>

namespace qelvan {

// Turns SIGTERM (as at a logout), SIGINT and SIGHUP into an ordinary end: requested runs on the
// event loop, like any event, so that the program ends through its usual path (what is composed
// kept, the lock freed, the keymap restored). A second such signal, while that end is under way,
// ends the process at once. Installed once; it lasts as long as owner. No-op where there are no
// such signals.
void endOnTerminationRequest(QObject* owner, std::function<void()> requested);

}  // namespace qelvan
