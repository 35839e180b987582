/*
 * Brings a keyboard window up in two stages. startUpWindow() loads the board tables into the
 * side's model, places the window and draws the greeting; readPhrasesAndHints() then adds the
 * phrase index and hints to the same TableData. Each stage stops at the first table file error and
 * returns it. The placing functions work out a start position in twips and then correct it in
 * pixels against the monitors.
 */
#include "app/startup.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "app/keyboard_app.h"
#include "platform/monitor_placement.h"

namespace qelvan {

// For a 1920 by 1080 area at the origin, left is 1950 + 9 * 1120 = 12030 twips (802 pixels) and
// top is 5350 + 15 * 480 = 12550. At 800 by 600 the offsets are the bare 1950 and 5350.
QPoint startPositionTwips(const ScreenRect& area) {
    // 15 twips a pixel; the left edge in floating point, the top in integers.
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const double left = 15 * area.left + 1950 + 0.6 * 15 * (width - 800);
    const int top = 15 * area.top + 5350 + 15 * (height - 600);
    return QPoint(int(std::lrint(left)), top);
}

void keepOnMonitor(QWidget& window, const std::vector<Monitor>& monitors) {
    const ScreenRect rect{window.x(), window.y(), window.x() + window.width(),
                          window.y() + window.height()};
    const QPoint placed = placeOnMonitor(rect, monitors);
    if (placed != window.pos()) window.move(placed);
}

void placeAtStart(KeyboardWindow& window, Desktop& desktop) {
    const std::vector<Monitor> monitors = monitorsOf(desktop);
    const std::optional<ScreenRect> area = startMonitor(monitors, QCursor::pos());
    if (!area) return;
    const QPoint start = startPositionTwips(*area);
    window.moveToTwips(start.x(), start.y());
    // A zoomed keyboard may not fit where the small one starts, nor on a small primary.
    const bool fits =
        window.width() <= area->right - area->left && window.height() <= area->bottom - area->top;
    // A window that fits is offered only its starting monitor, so the correction cannot carry it
    // to a neighbour; one that does not fit may go to any of them.
    keepOnMonitor(window, fits ? std::vector<Monitor>{Monitor{*area, true}} : monitors);
}

namespace {

// The checks a read makes before it reads.
std::optional<TableFileError> checkReadable(const QString& path) {
    if (QFileInfo(path).isDir()) return TableFileError{path, QStringLiteral("it is a directory")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return TableFileError{path, file.errorString()};
    return std::nullopt;
}

}  // namespace

std::optional<TableFileError> startUpWindow(KeyboardSide& side, const QDir& tables, bool show,
                                            TableReadCache* cache, std::optional<QPoint> place) {
    TableData& data = side.model.tables;
    KeyboardWindow& window = side.window;
    Desktop& desktop = side.desktop;

    // Every error return comes before the window is placed or shown, so a failed start puts no
    // window on the screen from here. The captions wait for loadTables(), since they come from the
    // model it fills.
    if (auto error = ensureDataFiles(tables)) return error;
    if (auto error = loadTables(tables, data, cache)) return error;
    window.showKeyCaptions(side.model);
    for (const char* name : {"wtt.txt", "wttp.txt"})
        if (auto error = checkReadable(tables.filePath(QString::fromLatin1(name)))) return error;

    // A stored place wins whether or not the window is shown, and is corrected in case the
    // monitors have changed since it was kept.
    if (place) {
        window.move(*place);
        keepOnMonitor(window, monitorsOf(desktop));
    } else if (show) {
        placeAtStart(window, desktop);
    } else {
        // The composition board is placed against the direct window when it is shown.
        const std::optional<ScreenRect> area = startMonitor(monitorsOf(desktop), QCursor::pos());
        const QPoint start = startPositionTwips(area.value_or(ScreenRect{}));
        window.moveToTwips(start.x(), start.y());
    }
    if (show) window.show();
    desktop.setTopmost(window.handle(), true);

    // The greeting must be in the model before showModel() draws it, and startLine may be emptied
    // only after that use.
    side.model.showGreeting(data.startLine);
    window.showModel(side.model);
    data.startLine.clear();  // needed by start-up alone
    return std::nullopt;
}

std::optional<TableFileError> readPhrasesAndHints(KeyboardSide& side, const QDir& tables,
                                                  TableReadCache* cache) {
    TableData& data = side.model.tables;
    if (auto error = buildPhraseIndex(tables, data, cache)) return error;
    return loadHints(tables, data, cache);
}

}  // namespace qelvan
