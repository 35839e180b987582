#include "app/startup.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "app/keyboard_app.h"

namespace qelvan {

QPoint startPositionTwips(const ScreenRect& desktop) {
    // 15 twips a pixel; the left edge in floating point, the top in integers.
    const double left = 1950 + 0.6 * 15 * (desktop.right - 800);
    const int top = 5350 + 15 * (desktop.bottom - 600);
    return QPoint(int(std::lrint(left)), top);
}

void keepOnScreen(QWidget& window, const ScreenRect& screen) {
    if (screen.right <= screen.left || screen.bottom <= screen.top) return;
    const int x = std::max(screen.left, std::min(window.x(), screen.right - window.width()));
    const int y = std::max(screen.top, std::min(window.y(), screen.bottom - window.height()));
    if (QPoint(x, y) != window.pos()) window.move(x, y);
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

    if (auto error = ensureDataFiles(tables)) return error;
    if (auto error = loadTables(tables, data, cache)) return error;
    window.showKeyCaptions(side.model);
    for (const char* name : {"wtt.txt", "wttp.txt"})
        if (auto error = checkReadable(tables.filePath(QString::fromLatin1(name)))) return error;

    const ScreenRect screen = desktop.windowRect(desktop.desktopWindow());
    if (place) {
        window.move(*place);
        keepOnScreen(window, screen);
    } else {
        const QPoint start = startPositionTwips(screen);
        window.moveToTwips(start.x(), start.y());
        // A zoomed keyboard may not fit where the small one starts. (The composition board
        // is placed against the direct window when it is shown.)
        if (show) keepOnScreen(window, screen);
    }
    if (show) window.show();
    desktop.setTopmost(window.handle(), true);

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
