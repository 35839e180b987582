#pragma once

#include <QDir>
#include <QPoint>
#include <QWidget>
#include <optional>
#include <vector>

#include "data/table_files.h"
#include "platform/desktop.h"

namespace qelvan {

struct KeyboardSide;
class KeyboardWindow;

// Where a keyboard window starts, in twips, on a monitor with this area in pixels: placed
// from the area's width and height as on a desktop of that size, from the area's corner.
QPoint startPositionTwips(const ScreenRect& area);

// A window's start-up up to its first drawing: reads the board tables from the folder into its
// model, captions and colours its keys from the first board, fills the grid's start text and
// places the window: where the user left it (kept on the screen), else at the start position.
// The direct window is shown; the composition board stays hidden until a switch shows it. The
// phrase and hint lists are only opened here, to stop the start if they cannot be read; with a
// cache, files whose bytes were read before give the lines read then, shared.
std::optional<TableFileError> startUpWindow(KeyboardSide& side, const QDir& tables, bool show,
                                            TableReadCache* cache = nullptr,
                                            std::optional<QPoint> place = std::nullopt);
// The rest of the start-up, once the window is drawn: the phrase list with its index and the
// hint list, which the first hover over a cell and the first pick need.
std::optional<TableFileError> readPhrasesAndHints(KeyboardSide& side, const QDir& tables,
                                                  TableReadCache* cache = nullptr);

// Moves the window so that it stands wholly on one of the monitors (see placeOnMonitor).
void keepOnMonitor(QWidget& window, const std::vector<Monitor>& monitors);
// Puts the window at its start position on the monitor it starts on, kept on that monitor.
void placeAtStart(KeyboardWindow& window, Desktop& desktop);

}  // namespace qelvan
