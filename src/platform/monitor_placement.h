#pragma once

#include <QPoint>
#include <optional>
#include <vector>

#include "platform/desktop.h"

namespace qelvan {

// The desktop's monitors, or the desktop window's rectangle as the one monitor where the
// desktop does not tell them apart.
std::vector<Monitor> monitorsOf(Desktop& desktop);

// The monitor a keyboard starts on: the primary one, else the one under the pointer, else the
// first; none when there is no monitor.
std::optional<ScreenRect> startMonitor(const std::vector<Monitor>& monitors, QPoint pointer);

// Where the window's top-left corner goes so that the whole window stands on one monitor: where
// it is when it does already, else the shortest move onto a monitor it fits on; a window that
// fits on none keeps its top-left corner on the monitor nearest to it. Unchanged without
// monitors.
QPoint placeOnMonitor(const ScreenRect& window, const std::vector<Monitor>& monitors);

}  // namespace qelvan
