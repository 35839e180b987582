#pragma once

#include <QDir>
#include <QPoint>
#include <QWidget>
#include <optional>

#include "data/table_files.h"
#include "platform/desktop.h"

namespace qelvan {

struct KeyboardSide;

// Where a keyboard window starts, in twips, on a desktop whose right and bottom edges are
// at these pixels.
QPoint startPositionTwips(const ScreenRect& desktop);

// A window's start-up: reads every table file from the folder into its model, captions and
// colours its keys from the first board, fills the grid's start text and places the window:
// where the user left it (kept on the screen), else at the start position. The direct window
// is shown; the composition board stays hidden until a switch shows it. With a cache, files
// whose bytes were read before give the lines read then, shared.
std::optional<TableFileError> startUpWindow(KeyboardSide& side, const QDir& tables, bool show,
                                            TableReadCache* cache = nullptr,
                                            std::optional<QPoint> place = std::nullopt);

// Moves the window inside the screen as far as it fits.
void keepOnScreen(QWidget& window, const ScreenRect& screen);

}  // namespace qelvan
