/*
 * Answers the pointer over a grid cell by moving the highlight to it and choosing the title's
 * text, sharing with keyHover the remembered key and cell whose colours must be given back.
 */
#include "input/grid_hover.h"

#include "data/characters.h"
#include "data/lookup.h"
#include "windows/keyboard_window.h"

namespace qelvan {

namespace {
constexpr Colour kHoveredCell = 0x80FFFF;
}

void cellHover(KeyboardWindow& window, int index) {
    KeyboardState& s = window.state;
    window.setPointer(PointerShape::Arrow);
    if (s.hoverKey > 500) window.key(s.hoverKey).setBackColour(s.hoverKeyColour);

    ControlButton& cell = window.cell(index);
    const Colour before = cell.backColour();
    cell.setBackColour(kHoveredCell);
    // Over the same cell again, the colour just read may already be the highlight, so the saved
    // one is kept.
    if (s.hoverCell != index) {
        if (s.hoverCell < 50) window.cell(s.hoverCell).setBackColour(s.hoverCellColour);
        s.hoverCell = static_cast<std::int16_t>(index);
        s.hoverCellColour = before;
    }

    const QString caption = cell.caption();
    const qsizetype length = characterCount(caption);
    if (length == 1) {
        // Every hint list is searched, a one-line list too.
        if (auto hint = findHint(s, caption)) {
            window.title().setCaption(*hint);
            return;
        }
    } else if (length >= 2) {
        window.title().setCaption(caption);
        return;
    }
    // Reached for an empty cell and for a single character without a hint.
    window.title().setCaption(s.savedTitle);
}

}  // namespace qelvan
