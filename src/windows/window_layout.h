#pragma once

#include <QString>
#include <Qt>
#include <vector>

#include "windows/artwork.h"
#include "windows/control_button.h"

namespace qelvan {

inline constexpr int kTwipsPerPixel = 15;  // logical pixels; layouts scale with the display

// The single controls of a keyboard window (cells and keys are laid out by formula).
enum class ControlId {
    Title,  // group title and hints
    Esc,
    Backspace,
    Delete,
    LevelToggle,
    SchemeToggle,
    TabOrSend,  // Tab on the direct window, Send on the composition board
    Space,
    Enter,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Minimise,
    Close,
};

struct ControlSpec {
    ControlId id;
    int left, top, width, height;  // twips
    ControlButton::Face face;
    QString caption;
    Picture picture;
    double fontPoints;
    bool bold;
    QString tooltip;
    PointerShape pointer;
};

// Where everything of one keyboard window stands, in twips.
struct WindowLayout {
    int width, height;
    int backgroundWidth, backgroundHeight;  // pixels
    QString fontFamily;                     // of the edit keys and toggles
    int panelTop;     // top of the title label and edit keys; grid and keys follow it
    bool hasTextBox;  // Text1 at 120, 120, 8415 x 1095
    std::vector<ControlSpec> controls;

    int cellLeft(int cell) const { return 120 + 480 * (cell % 6); }
    int cellTop(int cell) const { return panelTop + 480 + 360 * (cell / 6); }
    // Keys 0-120 stand in 11 columns of 11, column by column.
    int keyLeft(int key) const { return 3240 + 480 * (key / 11); }
    int keyTop(int key) const { return panelTop + 360 + 240 * (key % 11); }
};

const WindowLayout& directWindowLayout();
const WindowLayout& compositionBoardLayout();

}  // namespace qelvan
