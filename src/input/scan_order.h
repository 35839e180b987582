#pragma once

#include <array>
#include <utility>
#include <vector>

#include "input/button.h"
#include "input/dwell.h"
#include "model/keyboard_model.h"

namespace qelvan {

// The levels of the scan. Home holds the grid first (after a pick it shows the phrases of the
// character just typed, after a phrase the symbols), then the centre key, the three blocks of
// key columns, the edit row and the right-button actions.
enum class ScanLevel {
    Home,
    Grid,         // the grid's rows that hold something
    GridRow,      // the cells of one row
    KeyBlock,     // the columns of one block
    KeyColumn,    // the keys of one column
    EditRow,      // the edit keys, toggles, Send, minimise and close
    RightButton,  // take back, switch windows, put back
};

// Where the scan is: a level, and which row, block or column of it.
struct ScanPlace {
    ScanLevel level = ScanLevel::Home;
    int group = 0;  // grid row 0-6, key block 0-2 or key column 0-10; 0 elsewhere
    bool operator==(const ScanPlace&) const = default;
};

// One stop of the scan.
struct ScanItem {
    enum class Kind {
        Group,    // selecting it scans its members: `next` is that level
        Control,  // selecting it clicks `control` with `button`; the scan goes on at `next`
        Up,       // back to the level above: `next`
    };
    Kind kind;
    std::vector<DwellTarget> highlight;  // the controls the highlight covers
    ScanPlace next;
    DwellTarget control{DwellTarget::Kind::Title};
    Button button = Button::Left;
    // The highlight resting here shows what a pointer resting on the control would (a key's
    // group, a cell's hint).
    bool previews = false;
};

// Key columns 0-10 in three blocks: left, middle, right. The centre key has a stop of its own
// at home, as it holds the most frequent characters.
inline constexpr std::array<std::pair<int, int>, 3> kScanKeyBlocks{{{0, 3}, {4, 7}, {8, 10}}};

// The stops of a level, in order, for the window whose model is given. Empty cells and keys
// are left out; every level but home ends with its way up.
std::vector<ScanItem> scanItems(ScanPlace place, const KeyboardModel& model);

// The level above (home for home).
ScanPlace scanParent(ScanPlace place);

}  // namespace qelvan
