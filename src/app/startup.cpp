#include "app/startup.h"

#include <cmath>

#include "app/keyboard_app.h"

namespace qelvan {

QPoint startPositionTwips(const ScreenRect& desktop) {
    // 15 twips a pixel; the left edge in floating point, the top in integers.
    const double left = 1950 + 0.6 * 15 * (desktop.right - 800);
    const int top = 5350 + 15 * (desktop.bottom - 600);
    return QPoint(int(std::lrint(left)), top);
}

std::optional<TableFileError> startUpWindow(KeyboardSide& side, const QDir& tables, bool show,
                                            TableReadCache* cache) {
    TableData& data = side.model.tables;
    KeyboardWindow& window = side.window;
    Desktop& desktop = side.desktop;

    if (auto error = ensureDataFiles(tables)) return error;
    if (auto error = loadTables(tables, data, cache)) return error;
    window.showKeyCaptions(side.model);
    if (auto error = buildPhraseIndex(tables, data, cache)) return error;
    if (auto error = loadHints(tables, data, cache)) return error;

    const QPoint start = startPositionTwips(desktop.windowRect(desktop.desktopWindow()));
    window.moveToTwips(start.x(), start.y());
    if (show) window.show();
    desktop.setTopmost(window.handle(), true);

    side.model.showGreeting(data.startLine);
    window.showModel(side.model);
    data.startLine.clear();  // needed by start-up alone
    return std::nullopt;
}

}  // namespace qelvan
