#include "platform/monitor_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qelvan {
namespace {

bool hasArea(const ScreenRect& r) {
    return r.right > r.left && r.bottom > r.top;
}

bool contains(const ScreenRect& r, QPoint p) {
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

// The window moved inside the area as far as it fits; its top-left corner stays inside when
// the window is larger, so that its title and edit keys can be reached.
QPoint clampInto(const ScreenRect& area, QPoint corner, int width, int height) {
    return QPoint(std::max(area.left, std::min(corner.x(), area.right - width)),
                  std::max(area.top, std::min(corner.y(), area.bottom - height)));
}

std::int64_t squaredDistance(QPoint a, QPoint b) {
    const std::int64_t dx = a.x() - b.x();
    const std::int64_t dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

}  // namespace

std::vector<Monitor> monitorsOf(Desktop& desktop) {
    std::vector<Monitor> monitors = desktop.monitors();
    std::erase_if(monitors, [](const Monitor& m) { return !hasArea(m.area); });
    if (monitors.empty()) {
        const ScreenRect whole = desktop.windowRect(desktop.desktopWindow());
        if (hasArea(whole)) monitors.push_back({whole, true});
    }
    return monitors;
}

std::optional<ScreenRect> startMonitor(const std::vector<Monitor>& monitors, QPoint pointer) {
    for (const Monitor& m : monitors)
        if (m.primary && hasArea(m.area)) return m.area;
    for (const Monitor& m : monitors)
        if (hasArea(m.area) && contains(m.area, pointer)) return m.area;
    for (const Monitor& m : monitors)
        if (hasArea(m.area)) return m.area;
    return std::nullopt;
}

QPoint placeOnMonitor(const ScreenRect& window, const std::vector<Monitor>& monitors) {
    const QPoint corner(window.left, window.top);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    std::optional<QPoint> best;
    bool bestFits = false;
    std::int64_t bestMove = std::numeric_limits<std::int64_t>::max();
    for (const Monitor& m : monitors) {
        if (!hasArea(m.area)) continue;
        const bool fits =
            width <= m.area.right - m.area.left && height <= m.area.bottom - m.area.top;
        const QPoint placed = clampInto(m.area, corner, width, height);
        const std::int64_t move = squaredDistance(placed, corner);
        // A monitor the window fits on wins over one it does not; then the shorter move.
        if (best && (bestFits > fits || (bestFits == fits && bestMove <= move))) continue;
        best = placed;
        bestFits = fits;
        bestMove = move;
    }
    return best.value_or(corner);
}

}  // namespace qelvan
