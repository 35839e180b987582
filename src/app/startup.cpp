#include "app/startup.h"

#include <cmath>

#include "data/characters.h"
#include "input/board_toggles.h"
#include "windows/keyboard_window.h"

namespace qelvan {

QPoint startPositionTwips(const ScreenRect& desktop) {
    // 15 twips a pixel; the left edge in floating point, the top in integers.
    const double left = 1950 + 0.6 * 15 * (desktop.right - 800);
    const int top = 5350 + 15 * (desktop.bottom - 600);
    return QPoint(int(std::lrint(left)), top);
}

std::optional<TableFileError> startUpWindow(KeyboardWindow& window, const QDir& tables, bool show,
                                            TableReadCache* cache) {
    KeyboardState& s = window.state;
    Desktop& desktop = window.desktop();
    s.desktopWindow = desktop.desktopWindow();

    if (auto error = ensureDataFiles(tables)) return error;
    if (auto error = loadTables(tables, s, cache)) return error;
    com2ss(window, 0);
    if (auto error = buildPhraseIndex(tables, s, cache)) return error;
    if (auto error = loadHints(tables, s, cache)) return error;

    const QPoint start = startPositionTwips(desktop.windowRect(s.desktopWindow));
    window.moveToTwips(start.x(), start.y());
    if (show) window.show();
    desktop.setTopmost(window.handle(), true);

    const QStringList greeting = splitCharacters(s.startLine, 24);
    for (int i = 0; i < kCellCount; ++i) {
        window.cell(i).setBackColour(0xE0E0E0);
        if (i < 24) window.cell(i).setCaption(i < greeting.size() ? greeting[i] : QString());
    }
    paintBands(window, kBoards[0].bandBounds);
    s.startLine.clear();  // needed by start-up alone
    return std::nullopt;
}

}  // namespace qelvan
