// Switch scanning, simulated: types running text drawn from the corpus the bundled tables were
// made from (rime-essay's words, by their frequencies) on the direct window with the real
// tables and the keyboard's own model, once with the keyboard's scan order and once with plain
// row-column scanning over the whole window, and reports scan steps and switch presses per
// character of each.
//
//   qelvan_bench_scan [--tables DIR] [--corpus essay.txt] [--words N] [--seed S]
//
// The typist knows the tables and takes the cheapest way the order offers: a cell of the grid
// shown (the phrase list after a pick) whose text begins the rest of the word, else a key and
// then its cell; a character only on the level-II board costs the level toggle first. Steps
// count the highlight's moves (a press of "next" in step mode, an interval in auto mode);
// selects the presses that pick. Characters on neither pinyin board are left out and counted.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "data/characters.h"
#include "data/table_files.h"
#include "input/scan_order.h"
#include "windows/window_layout.h"

using namespace qelvan;

namespace {

using Kind = DwellTarget::Kind;

struct Cost {
    long steps = 0;
    long selects = 0;
    Cost operator+(const Cost& o) const { return {steps + o.steps, selects + o.selects}; }
    bool operator<(const Cost& o) const {
        return steps + selects < o.steps + o.selects ||
               (steps + selects == o.steps + o.selects && steps < o.steps);
    }
};

// A way of scanning the window, as the typist sees it.
class Order {
  public:
    virtual ~Order() = default;
    virtual const char* name() const = 0;
    // What reaching and selecting the control (left button) costs from where the scan is now.
    virtual std::optional<Cost> cost(const KeyboardModel& model, DwellTarget target) const = 0;
    // The control was selected, on the model as it was before the click.
    virtual void selected(const KeyboardModel& model, DwellTarget target) = 0;
    virtual std::unique_ptr<Order> clone() const = 0;
};

// The keyboard's own order, followed level by level as the scanner does.
class KeyboardOrder : public Order {
  public:
    const char* name() const override { return "keyboard scan order"; }
    std::unique_ptr<Order> clone() const override { return std::make_unique<KeyboardOrder>(*this); }

    std::optional<Cost> cost(const KeyboardModel& model, DwellTarget target) const override {
        return search(model, target, place_, true);
    }

    void selected(const KeyboardModel& model, DwellTarget target) override {
        // Where the scan goes on: the control's own stop says.
        std::function<bool(ScanPlace)> find = [&](ScanPlace at) {
            for (const ScanItem& item : scanItems(at, model)) {
                if (item.kind == ScanItem::Kind::Control && item.button == Button::Left &&
                    item.control == target) {
                    place_ = item.next;
                    return true;
                }
                if (item.kind == ScanItem::Kind::Group && find(item.next)) return true;
            }
            return false;
        };
        if (!find(place_)) {
            place_ = {ScanLevel::Home};
            find(place_);
        }
    }

  private:
    // The cheapest way to the control from the first stop of a level; the levels above are
    // reached through the way up when allowed (the scan then goes on from the stop left).
    static std::optional<Cost> search(const KeyboardModel& model, DwellTarget target,
                                      ScanPlace place, bool mayGoUp, int start = 0) {
        const std::vector<ScanItem> items = scanItems(place, model);
        const int n = int(items.size());
        std::optional<Cost> best;
        for (int i = 0; i < n; ++i) {
            const ScanItem& item = items[i];
            const long steps = (i - start + n) % n;
            std::optional<Cost> way;
            if (item.kind == ScanItem::Kind::Control && item.button == Button::Left &&
                item.control == target) {
                way = Cost{steps, 1};
            } else if (item.kind == ScanItem::Kind::Group) {
                if (auto inner = search(model, target, item.next, false))
                    way = Cost{steps, 1} + *inner;
            } else if (item.kind == ScanItem::Kind::Up && mayGoUp) {
                const std::vector<ScanItem> above = scanItems(item.next, model);
                int left = 0;
                for (int j = 0; j < int(above.size()); ++j)
                    if (above[j].kind == ScanItem::Kind::Group && above[j].next == place) left = j;
                if (auto outer = search(model, target, item.next, true, left))
                    way = Cost{steps, 1} + *outer;
            }
            if (way && (!best || *way < *best)) best = way;
        }
        return best;
    }

    ScanPlace place_{ScanLevel::Home};
};

// Plain row-column scanning over the whole window: the controls in rows by their top edge,
// top to bottom, each row left to right; a select on a row scans its controls, a select on a
// control clicks it, and the scan starts again at the first row.
class RowColumnOrder : public Order {
  public:
    RowColumnOrder() {
        const WindowLayout& layout = directWindowLayout();
        std::map<int, std::map<int, DwellTarget>> rows;  // top, left
        for (const ControlSpec& c : layout.controls) {
            if (auto target = targetOf(c.id)) rows[c.top][c.left] = *target;
        }
        for (int k = 0; k < kKeyCount; ++k)
            rows[layout.keyTop(k)][layout.keyLeft(k)] = {Kind::Key, k};
        for (int c = 0; c < kCellCount; ++c)
            rows[layout.cellTop(c)][layout.cellLeft(c)] = {Kind::Cell, c};
        int row = 0;
        for (const auto& [top, controls] : rows) {
            int column = 0;
            for (const auto& [left, target] : controls)
                costs_.emplace_back(target, Cost{row + column++, 2});
            ++row;
        }
        rowCount_ = row;
    }
    const char* name() const override { return "row-column over the window"; }
    std::unique_ptr<Order> clone() const override {
        return std::make_unique<RowColumnOrder>(*this);
    }
    int rows() const { return rowCount_; }

    std::optional<Cost> cost(const KeyboardModel&, DwellTarget target) const override {
        for (const auto& [t, c] : costs_)
            if (t == target) return c;
        return std::nullopt;
    }
    void selected(const KeyboardModel&, DwellTarget) override {}

  private:
    static std::optional<DwellTarget> targetOf(ControlId id) {
        switch (id) {
            case ControlId::Esc:
                return DwellTarget{Kind::EditKey, int(EditKey::Esc)};
            case ControlId::Backspace:
                return DwellTarget{Kind::EditKey, int(EditKey::Backspace)};
            case ControlId::Delete:
                return DwellTarget{Kind::EditKey, int(EditKey::Delete)};
            case ControlId::LevelToggle:
                return DwellTarget{Kind::LevelToggle};
            case ControlId::SchemeToggle:
                return DwellTarget{Kind::SchemeToggle};
            case ControlId::TabOrSend:
                return DwellTarget{Kind::EditKey, int(EditKey::Tab)};
            case ControlId::Space:
                return DwellTarget{Kind::EditKey, int(EditKey::Space)};
            case ControlId::Enter:
                return DwellTarget{Kind::EditKey, int(EditKey::Enter)};
            case ControlId::ArrowLeft:
                return DwellTarget{Kind::EditKey, int(EditKey::Left)};
            case ControlId::ArrowRight:
                return DwellTarget{Kind::EditKey, int(EditKey::Right)};
            case ControlId::ArrowUp:
                return DwellTarget{Kind::EditKey, int(EditKey::Up)};
            case ControlId::ArrowDown:
                return DwellTarget{Kind::EditKey, int(EditKey::Down)};
            case ControlId::Minimise:
                return DwellTarget{Kind::Minimise};
            case ControlId::Close:
                return DwellTarget{Kind::Close};
            case ControlId::Title:
                break;  // clicking it does nothing
        }
        return std::nullopt;
    }

    std::vector<std::pair<DwellTarget, Cost>> costs_;
    int rowCount_ = 0;
};

struct Tally {
    Cost cost;
    long characters = 0;
    long skipped = 0;
    long phrases = 0;
    long toggles = 0;
};

// Where a character stands on a board: its keys and cells, the centre key first.
std::vector<std::pair<int, int>> placesOf(const BoardTables& board, const QString& character) {
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k < kKeyCount; ++k) {
        if (!board.cells[k].contains(character)) continue;
        const QStringList cells = splitCharacters(board.cells[k], kCellCount);
        if (const qsizetype c = cells.indexOf(character); c >= 0) out.emplace_back(k, int(c));
    }
    return out;
}

class Typist {
  public:
    Typist(const TableData& tables, Order& order) : model_(false, QString()), order_(order) {
        model_.tables = tables;
    }

    void type(const QString& word) {
        const QStringList characters = splitCharacters(word);
        qsizetype i = 0;
        while (i < characters.size()) {
            const QString rest = characters.mid(i).join(QString());
            if (const qsizetype done = fromGrid(rest); done > 0) {
                i += done;
                continue;
            }
            if (typeByKey(characters[i]))
                ++tally.characters;
            else
                ++tally.skipped;
            ++i;
        }
    }

    Tally tally;

  private:
    void select(DwellTarget target) {
        const std::optional<Cost> c = order_.cost(model_, target);
        tally.cost = tally.cost + c.value_or(Cost{});
        order_.selected(model_, target);
    }

    // A cell of the grid shown whose text begins the rest: the longest, then the cheapest.
    qsizetype fromGrid(const QString& rest) {
        std::optional<int> best;
        qsizetype bestLength = 0;
        std::optional<Cost> bestCost;
        for (int c = 0; c < kCellCount; ++c) {
            const QString& text = model_.cell(c).text;
            if (text.isEmpty() || !rest.startsWith(text) || text == QLatin1String("&&")) continue;
            const std::optional<Cost> cost = order_.cost(model_, {Kind::Cell, c});
            if (!cost) continue;
            const qsizetype length = characterCount(text);
            if (length > bestLength || (length == bestLength && *cost < *bestCost)) {
                best = c;
                bestLength = length;
                bestCost = cost;
            }
        }
        if (!best) return 0;
        // A character of the group shown costs as much as its key's way; a phrase always wins.
        if (bestLength == 1 && model_.view() != GridView::PhraseList) {
            if (auto viaKey = keyWay(firstCharacter(rest)); viaKey && viaKey->first < *bestCost)
                return 0;
        }
        const bool phrase = model_.view() == GridView::PhraseList && bestLength >= 1 &&
                            model_.cell(*best).text != firstCharacter(rest);
        pick(*best);
        tally.characters += bestLength;
        if (phrase) ++tally.phrases;
        return bestLength;
    }

    // The cheapest key and cell of the character on the board shown.
    std::optional<std::pair<Cost, std::pair<int, int>>> keyWay(const QString& character) {
        std::optional<std::pair<Cost, std::pair<int, int>>> best;
        for (auto [key, cell] : placesOf(model_.boardTables(), character)) {
            const std::optional<Cost> toKey = order_.cost(model_, {Kind::Key, key});
            if (!toKey) continue;
            // The cell's cost on the grid the key fills, from where the scan goes after it.
            KeyboardModel after = model_;
            const std::unique_ptr<Order> probe = order_.clone();
            probe->selected(after, {Kind::Key, key});
            after.hoverKey(key);
            after.pressKey(key);
            const std::optional<Cost> toCell = probe->cost(after, {Kind::Cell, cell});
            if (!toCell) continue;
            const Cost total = *toKey + *toCell;
            if (!best || total < best->first) best = {{total, {key, cell}}};
        }
        return best;
    }

    bool typeByKey(const QString& character) {
        auto way = keyWay(character);
        if (!way) {
            // On the other level's board: the toggle first.
            model_.toggleLevel();
            way = keyWay(character);
            model_.toggleLevel();
            if (!way) return false;
            select({Kind::LevelToggle});
            model_.toggleLevel();
            ++tally.toggles;
            way = keyWay(character);
        }
        const auto [key, cell] = way->second;
        select({Kind::Key, key});
        model_.hoverKey(key);
        model_.pressKey(key);
        pick(cell);
        return true;
    }

    void pick(int cell) {
        select({Kind::Cell, cell});
        model_.pick(cell);
    }

    KeyboardModel model_;
    Order& order_;
};

std::vector<QString> runningText(const QString& corpus, int words, unsigned seed) {
    QFile file(corpus);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<QString> vocabulary;
    std::vector<double> weights;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    while (in.readLineInto(&line)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0) continue;
        bool ok = false;
        const double weight = line.mid(tab + 1).trimmed().toDouble(&ok);
        if (!ok || weight <= 0) continue;
        vocabulary.push_back(line.left(tab));
        weights.push_back(weight);
    }
    std::mt19937 random(seed);
    std::discrete_distribution<std::size_t> draw(weights.begin(), weights.end());
    std::vector<QString> text;
    for (int i = 0; i < words; ++i) text.push_back(vocabulary[draw(random)]);
    return text;
}

void report(const char* name, const Tally& t) {
    const double n = double(t.characters);
    std::printf("%-28s %8.2f %8.2f %12.2f %12.2f\n", name, t.cost.steps / n, t.cost.selects / n,
                (t.cost.steps + t.cost.selects) / n, t.cost.selects / n);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QString tablesDir = QStringLiteral(QELVAN_TABLES_DIR);
    QString corpus = QStringLiteral("/usr/share/rime-data/essay.txt");
    int words = 10000;
    unsigned seed = 2026;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--tables"))
            tablesDir = args[i + 1];
        else if (args[i] == QLatin1String("--corpus"))
            corpus = args[i + 1];
        else if (args[i] == QLatin1String("--words"))
            words = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toUInt();
    }
    TableData tables;
    const QDir dir(tablesDir);
    for (auto error : {loadTables(dir, tables), buildPhraseIndex(dir, tables)}) {
        if (error) {
            std::fprintf(stderr, "qelvan_bench_scan: %s\n", qPrintable(error->message()));
            return 1;
        }
    }
    const std::vector<QString> text = runningText(corpus, words, seed);
    if (text.empty()) {
        std::fprintf(stderr, "qelvan_bench_scan: cannot read the corpus %s (package rime-essay)\n",
                     qPrintable(corpus));
        return 1;
    }

    KeyboardOrder keyboard;
    RowColumnOrder rowColumn;
    Typist scanned(tables, keyboard), baseline(tables, rowColumn);
    for (const QString& word : text) {
        scanned.type(word);
        baseline.type(word);
    }

    std::printf("running text: %d words drawn from %s (seed %u), tables %s\n", words,
                qPrintable(corpus), seed, qPrintable(tablesDir));
    std::printf(
        "typed %ld characters (%ld phrases, %ld level toggles); %ld left out (on neither "
        "pinyin board)\n",
        scanned.tally.characters, scanned.tally.phrases, scanned.tally.toggles,
        scanned.tally.skipped);
    std::printf("baseline: %d rows by top edge, whole window\n\n", rowColumn.rows());
    std::printf("%-28s %8s %8s %12s %12s\n", "per character", "steps", "selects", "step presses",
                "auto presses");
    report(keyboard.name(), scanned.tally);
    report(rowColumn.name(), baseline.tally);
    const double ours = double(scanned.tally.cost.steps) / scanned.tally.characters;
    const double base = double(baseline.tally.cost.steps) / baseline.tally.characters;
    const double oursPresses =
        double(scanned.tally.cost.steps + scanned.tally.cost.selects) / scanned.tally.characters;
    const double basePresses =
        double(baseline.tally.cost.steps + baseline.tally.cost.selects) / baseline.tally.characters;
    std::printf("\nsteps: %.1f %% fewer than the baseline (goal: at least 35 %%)\n",
                100 * (1 - ours / base));
    std::printf("step-mode presses: %.1f %% fewer\n", 100 * (1 - oursPresses / basePresses));
    return 0;
}
