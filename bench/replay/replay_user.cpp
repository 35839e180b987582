/*
 * Replays a text on a KeyboardModel as a sequence of cell clicks, key visits and board toggles,
 * and adds up what each costs. type() drives the loop: it first looks for a cell already on the
 * grid through bestCell(), and otherwise goes by way of switchTo() and a key before it clicks. The
 * model is really operated, so each action changes the grid the next step reads. scan_ runs
 * alongside as the position of a switch scanner, which is why scan steps are counted before the
 * model changes.
 */
#include "replay_user.h"

#include <algorithm>

#include "data/boards.h"
#include "data/characters.h"
#include "input/scan_order.h"

namespace qelvan {
namespace {

// switchTo() and toggles in type() take bit 0 of this number as the level and bit 1 as the scheme,
// so boardNumber() has to keep to that.
int boardOf(const KeyboardModel& m) {
    return boardNumber(m.scheme() == Scheme::Radical ? 1 : 0, m.level() == Level::Two ? 1 : 0);
}

bool startsWithAt(const QStringList& text, qsizetype at, const QStringList& word) {
    if (word.isEmpty() || at + word.size() > text.size()) return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (text[at + i] != word[i]) return false;
    return true;
}

// What a cell types: the access-key convention shows "&&" as "&".
QString typedBy(const QString& caption) {
    return caption == QStringLiteral("&&") ? QStringLiteral("&") : caption;
}

}  // namespace

// The tables are read here once, so the model must have them before the user is constructed, and
// must outlive it.
ReplayUser::ReplayUser(KeyboardModel& model) : model_(model) {
    for (int b = 0; b < kBoardCount; ++b) {
        for (int k = 0; k < kKeyCount; ++k) {
            for (const QString& c : splitCharacters(model.tables.boards[b].cells[k], kCellCount)) {
                std::vector<Place>& at = places_[c];
                // One place per board is enough: a character on keys 3 and 7 of board 0 is kept as
                // key 3 only.
                if (std::none_of(at.begin(), at.end(),
                                 [b](const Place& p) { return p.board == b; }))
                    at.push_back({b, k});
            }
        }
    }
    for (const QString& s : splitCharacters(model.tables.symbolLine, kCellCount)) symbols_ << s;
}

int ReplayUser::bestCell(const QStringList& text, qsizetype at) const {
    int best = -1;
    qsizetype bestLength = 0;
    const bool symbolPage = model_.view() == GridView::SymbolPage;
    for (int c = 0; c < kCellCount; ++c) {
        if (symbolPage && c == kMiddleCell) continue;  // the back cell
        const QStringList word = splitCharacters(typedBy(model_.cell(c).text));
        // Strictly longer, so the lowest cell wins a tie, and an empty cell is never chosen.
        if (word.size() > bestLength && startsWithAt(text, at, word)) {
            best = c;
            bestLength = word.size();
        }
    }
    return best;
}

// Follows the scan down from scan_, leaving it where the scan goes on after the select. A target
// in the third group, fifth inside it, costs 2 + 1 and then 4 + 1, 8 steps in all. The bound on
// levels ends the walk if the target is never met.
int ReplayUser::scanStepsTo(DwellTarget target) {
    int steps = 0;
    for (int level = 0; level < 8; ++level) {
        const std::vector<ScanItem> items = scanItems(scan_, model_);
        int found = -1;
        for (int i = 0; i < int(items.size()) && found < 0; ++i) {
            const ScanItem& item = items[std::size_t(i)];
            if (item.kind == ScanItem::Kind::Up) continue;
            if (item.kind == ScanItem::Kind::Control
                    ? item.control == target
                    : std::find(item.highlight.begin(), item.highlight.end(), target) !=
                          item.highlight.end())
                found = i;
        }
        if (found < 0) {
            steps += int(items.size());  // through the level and up
            // Relies on the level having stops, with the way up as the last.
            scan_ = items.back().next;
            continue;
        }
        steps += found + 1;
        const ScanItem& item = items[std::size_t(found)];
        scan_ = item.next;
        if (item.kind == ScanItem::Kind::Control) return steps;
    }
    return steps;
}

void ReplayUser::switchTo(int board, ReplayCount& count) {
    // Read once, before either toggle: from board 0 to 3 both bits differ, so both toggles are
    // clicked.
    const int now = boardOf(model_);
    if ((now ^ board) & 1) {
        count.scanSteps += scanStepsTo({DwellTarget::Kind::LevelToggle, 0, model_.isComposition()});
        model_.toggleLevel();
        ++count.clicks;
    }
    if ((now ^ board) & 2) {
        count.scanSteps +=
            scanStepsTo({DwellTarget::Kind::SchemeToggle, 0, model_.isComposition()});
        model_.toggleScheme();
        ++count.clicks;
    }
}

bool ReplayUser::click(int cell, qsizetype& at, ReplayCount& count) {
    // Taken before pick(), which may replace the grid.
    const QString caption = typedBy(model_.cell(cell).text);
    count.scanSteps += scanStepsTo({DwellTarget::Kind::Cell, cell, model_.isComposition()});
    ++count.clicks;
    const Reaction r = model_.pick(cell);
    if (r.keys.isEmpty()) return false;  // a second click on the same cell: nothing typed
    count.typed += caption;
    for (char32_t c : caption.toUcs4())
        if (QChar::script(c) == QChar::Script_Han) ++count.hanzi;
    // Counted in characters, as text is indexed, not in UTF-16 units.
    at += characterCount(caption);
    return true;
}

ReplayCount ReplayUser::type(QStringView source) {
    ReplayCount count;
    const QStringList text = splitCharacters(source);
    scan_ = {};
    for (qsizetype at = 0; at < text.size();) {
        const QString& c = text[at];
        if (c == QStringLiteral("\n")) model_.forgetSends();  // Enter
        const bool onKey = places_.contains(c);
        if (!onKey && !symbols_.contains(c)) {
            ++count.skipped;
            ++at;
            continue;
        }
        // A click that types nothing leaves `at` alone but stays counted, and the key route below
        // is tried.
        if (const int cell = bestCell(text, at); cell >= 0 && click(cell, at, count)) continue;
        if (!onKey) {  // a symbol the symbol page holds, but the page is not up
            ++count.skipped;
            ++at;
            continue;
        }
        const std::vector<Place>& places = places_[c];
        const int board = boardOf(model_);
        auto toggles = [board](const Place& p) {
            const int d = p.board ^ board;
            return (d & 1) + ((d & 2) >> 1);
        };
        // Boards were added in ascending order and the first minimum is taken, so equal toggles
        // favour the lower board.
        const Place place = *std::min_element(
            places.begin(), places.end(),
            [&](const Place& a, const Place& b) { return toggles(a) < toggles(b); });
        switchTo(place.board, count);
        count.scanSteps += scanStepsTo({DwellTarget::Kind::Key, place.key, model_.isComposition()});
        model_.hoverKey(place.key);
        model_.pressKey(place.key);
        ++count.keyVisits;
        int cell = -1;
        for (int i = 0; i < kCellCount && cell < 0; ++i)
            if (typedBy(model_.cell(i).text) == c) cell = i;
        if (cell < 0 || !click(cell, at, count)) ++at;  // cannot happen with sane tables
    }
    return count;
}

}  // namespace qelvan
