#pragma once

#include <QString>
#include <array>
#include <optional>

#include "data/boards.h"

namespace qelvan {

// The look of the keyboard: the usual colours, or one whose every text stands at least 7:1
// against its background.
enum class Theme { Normal, Contrast };

// A background and the text drawn on it.
struct Swatch {
    Colour back;
    Colour text;
    bool operator==(const Swatch&) const = default;
};

// Every colour the windows draw, one set a theme.
struct Palette {
    std::array<Swatch, 2> bands;  // the key groups, alternating
    Swatch highlightedKey;        // the key under the pointer
    Swatch plainCell;
    Swatch highlightedCell;  // the cell last picked
    Swatch title;
    Swatch drawnControl;  // the edit keys drawn with a picture
    // The toolkit's push buttons (Esc, the toggles, Send, the arrows); none: the style's own.
    std::optional<Swatch> styledControl;
    std::optional<Swatch> textBox;  // the composition board's text box; none: the style's own
    Swatch mark;                    // the right-click mark on the title
    Colour bevelLight;              // the edges of a drawn control, raised
    Colour bevelDark;
    Colour progressTrack;  // dwell progress along a control's bottom edge
    Colour progressFill;
    Colour background;    // the window behind the controls ...
    int backgroundNoise;  // ... with this much speckle (0: plain)
};

const Palette& paletteOf(Theme theme);

// "normal", "contrast" and back; none for another word.
QString themeName(Theme theme);
std::optional<Theme> themeNamed(const QString& name);

}  // namespace qelvan
