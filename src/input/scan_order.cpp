/*
 * Builds the stops that Scanner steps through: scanItems turns a place and the model's present
 * contents into an ordered list, and scanParent names the place to go back to. Nothing is kept
 * between calls, so a list shows the grid as it stood when the level was entered. Scanner finds
 * its way back by comparing places, so a group's next must name the exact row, block or column it
 * opens.
 */
#include "input/scan_order.h"

namespace qelvan {
namespace {

using Kind = DwellTarget::Kind;

// With cells 0-41 and keys 0-120 this makes 7 rows of 6 and 11 columns of 11; cells are numbered
// row by row, keys column by column.
constexpr int kRows = kCellCount / 6;
constexpr int kColumns = kKeyCount / 11;

// The edit row as it stands on the window, left to right; Tab is Send on the composition
// board. After an edit key the scan stays in the row (Backspace is often wanted twice).
struct EditRowStop {
    Kind kind;
    // Read only for Kind::EditKey; the other stops carry Esc just to fill the field.
    EditKey key;
    // EditRow equals the place being scanned, which makes Scanner stay on the same stop; Home
    // starts it over from the grid.
    ScanLevel after;
};
constexpr EditRowStop kEditRow[] = {
    {Kind::EditKey, EditKey::Esc, ScanLevel::EditRow},
    {Kind::EditKey, EditKey::Backspace, ScanLevel::EditRow},
    {Kind::EditKey, EditKey::Delete, ScanLevel::EditRow},
    {Kind::LevelToggle, EditKey::Esc, ScanLevel::Home},
    {Kind::SchemeToggle, EditKey::Esc, ScanLevel::Home},
    {Kind::EditKey, EditKey::Tab, ScanLevel::EditRow},
    {Kind::EditKey, EditKey::Space, ScanLevel::EditRow},
    {Kind::EditKey, EditKey::Enter, ScanLevel::EditRow},
    {Kind::EditKey, EditKey::Left, ScanLevel::EditRow},
    {Kind::EditKey, EditKey::Right, ScanLevel::EditRow},
    {Kind::EditKey, EditKey::Up, ScanLevel::EditRow},
    {Kind::EditKey, EditKey::Down, ScanLevel::EditRow},
    {Kind::Minimise, EditKey::Esc, ScanLevel::Home},
    {Kind::Close, EditKey::Esc, ScanLevel::Home},
};

DwellTarget editRowTarget(const EditRowStop& stop, bool composition) {
    if (stop.kind == Kind::EditKey && stop.key == EditKey::Tab && composition)
        return {Kind::Send, 0, true};
    // Equality of targets compares index too, so it is 0 wherever the kind alone names the
    // control.
    return {stop.kind, stop.kind == Kind::EditKey ? int(stop.key) : 0, composition};
}

bool cellHolds(const KeyboardModel& model, int cell) {
    return !model.cell(cell).text.isEmpty();
}

bool rowHolds(const KeyboardModel& model, int row) {
    for (int c = row * 6; c < row * 6 + 6; ++c)
        if (cellHolds(model, c)) return true;
    return false;
}

// A key with neither caption nor characters clicks into an empty grid.
bool keyHolds(const KeyboardModel& model, int key) {
    const BoardTables& t = model.boardTables();
    return !t.keys[key].isEmpty() || !t.cells[key].isEmpty();
}

struct Targets {
    bool composition;
    DwellTarget cell(int c) const { return {Kind::Cell, c, composition}; }
    DwellTarget key(int k) const { return {Kind::Key, k, composition}; }
    std::vector<DwellTarget> cells(int from, int to) const {
        std::vector<DwellTarget> out;
        for (int c = from; c <= to; ++c) out.push_back(cell(c));
        return out;
    }
    std::vector<DwellTarget> keys(int fromColumn, int toColumn) const {
        std::vector<DwellTarget> out;
        // Columns 4 to 7 give keys 44 to 87: the end is the first key of the column after the
        // last.
        for (int k = fromColumn * 11; k < (toColumn + 1) * 11; ++k) out.push_back(key(k));
        return out;
    }
    std::vector<DwellTarget> editRow() const {
        std::vector<DwellTarget> out;
        for (const EditRowStop& stop : kEditRow) out.push_back(editRowTarget(stop, composition));
        return out;
    }
    DwellTarget title() const { return {Kind::Title, 0, composition}; }
};

ScanItem group(std::vector<DwellTarget> highlight, ScanPlace next) {
    // The control field keeps its default here; Scanner clicks it only for Kind::Control.
    return {ScanItem::Kind::Group, std::move(highlight), next};
}

ScanItem control(DwellTarget target, ScanPlace next, Button button = Button::Left,
                 std::vector<DwellTarget> highlight = {}) {
    // Without a highlight of its own, the stop lights up the control it clicks.
    if (highlight.empty()) highlight = {target};
    return {ScanItem::Kind::Control, std::move(highlight), next, target, button};
}

int blockOf(int column) {
    for (int b = 0; b < int(kScanKeyBlocks.size()); ++b)
        if (column >= kScanKeyBlocks[b].first && column <= kScanKeyBlocks[b].second) return b;
    return 0;
}

}  // namespace

ScanPlace scanParent(ScanPlace place) {
    switch (place.level) {
        case ScanLevel::GridRow:
            return {ScanLevel::Grid};
        case ScanLevel::KeyColumn:
            // Column 5 lies in the block 4-7, so it goes back to block 1, where Scanner looks for
            // the group that opens column 5.
            return {ScanLevel::KeyBlock, blockOf(place.group)};
        case ScanLevel::Home:
        case ScanLevel::Grid:
        case ScanLevel::KeyBlock:
        case ScanLevel::EditRow:
        case ScanLevel::RightButton:
            break;
    }
    return {ScanLevel::Home};
}

std::vector<ScanItem> scanItems(ScanPlace place, const KeyboardModel& model) {
    const Targets t{model.isComposition()};
    const ScanPlace home{ScanLevel::Home}, grid{ScanLevel::Grid};
    std::vector<ScanItem> items;
    switch (place.level) {
        case ScanLevel::Home:
            // Listed even when the grid is empty; the grid level then offers just its way up.
            items.push_back(group(t.cells(0, kCellCount - 1), grid));
            // A control, not a group: one press clicks the centre key and goes straight to the
            // grid's rows.
            items.push_back(control(t.key(kCentreKey), grid));
            for (int b = 0; b < int(kScanKeyBlocks.size()); ++b)
                items.push_back(group(t.keys(kScanKeyBlocks[b].first, kScanKeyBlocks[b].second),
                                      {ScanLevel::KeyBlock, b}));
            items.push_back(group(t.editRow(), {ScanLevel::EditRow}));
            items.push_back(group({t.title()}, {ScanLevel::RightButton}));
            // Home returns before the Up stop is added, having nothing above it.
            return items;
        case ScanLevel::Grid:
            // Each stop carries its real row number, so with only rows 0 and 2 filled the second
            // stop opens row 2, cells 12-17.
            for (int r = 0; r < kRows; ++r)
                if (rowHolds(model, r))
                    items.push_back(group(t.cells(r * 6, r * 6 + 5), {ScanLevel::GridRow, r}));
            break;
        case ScanLevel::GridRow:
            for (int c = place.group * 6; c < place.group * 6 + 6; ++c) {
                if (!cellHolds(model, c)) continue;
                items.push_back(control(t.cell(c), home));
                items.back().previews = true;
            }
            break;
        case ScanLevel::KeyBlock: {
            const auto [from, to] = kScanKeyBlocks[place.group];
            // Columns are listed without a look at their keys; one whose keys are all empty opens
            // to its Up stop alone.
            for (int col = from; col <= to; ++col)
                items.push_back(group(t.keys(col, col), {ScanLevel::KeyColumn, col}));
            break;
        }
        case ScanLevel::KeyColumn:
            for (int k = place.group * 11; k < place.group * 11 + 11 && k < kKeyCount; ++k) {
                if (!keyHolds(model, k)) continue;
                items.push_back(control(t.key(k), grid));
                items.back().previews = true;
            }
            break;
        case ScanLevel::EditRow:
            for (const EditRowStop& stop : kEditRow)
                items.push_back(control(editRowTarget(stop, t.composition), {stop.after}));
            break;
        case ScanLevel::RightButton:
            // As a right click does: on the grid it takes the last send back, on a key it
            // switches windows, on Send it puts the text sent back into the box.
            items.push_back(
                control(t.cell(kMiddleCell), home, Button::Right, t.cells(0, kCellCount - 1)));
            items.push_back(
                control(t.key(kCentreKey), home, Button::Right, t.keys(0, kColumns - 1)));
            if (t.composition) items.push_back(control({Kind::Send, 0, true}, home, Button::Right));
            break;
    }
    ScanItem up{ScanItem::Kind::Up, {}, scanParent(place)};
    // Up is drawn on the whole level it leaves.
    for (const ScanItem& item : items)
        up.highlight.insert(up.highlight.end(), item.highlight.begin(), item.highlight.end());
    // Added even when no cell or key qualified, so the list is never empty; Scanner clamps its
    // position to size - 1 and relies on that.
    items.push_back(std::move(up));
    return items;
}

}  // namespace qelvan
