#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

#include "data/boards.h"
#include "data/palette.h"
#include "data/table_data.h"
#include "model/landmarks.h"
#include "model/learner.h"
#include "output/pacing.h"

namespace qelvan {

enum class Level { One, Two };
enum class Scheme { Pinyin, Radical };
// The alphabet the phonetic boards of a table set are captioned by.
enum class PhoneticAlphabet { Pinyin, Zhuyin, Jyutping };

// What a board set is called: the one character on its toggle, and its name in full (as it is
// read aloud and in the toggle's tip).
struct SchemeName {
    QStringView face;
    QStringView name;
};

// What the grid shows.
enum class GridView {
    Group,        // the characters of the group under the last key
    PhraseList,   // the tails of the phrases that begin with the character just picked
    SymbolPage,   // symbols around the back cell, after a phrase was typed
    AfterPhrase,  // the symbol page's back cell was clicked; the pointer went to the keys
};

struct GridCell {
    QString text;  // shown with the access-key convention ("&&" shows "&") and typed as it is
    double points = kStartFont;
};

// Where a handler puts the pointer when it is done.
struct PointerGoal {
    enum class Place { Key, Cell };
    Place place;
    int index;  // key 0-120 or cell 0-41
    static PointerGoal key(int k) { return {Place::Key, k}; }
    static PointerGoal cell(int c) { return {Place::Cell, c}; }
    bool operator==(const PointerGoal&) const = default;
};

// What the desktop is to see of an operation, in order: a pause, the key sequences, the
// pointer placed. The model has already changed when it is returned.
struct Reaction {
    std::optional<Paced> pause;
    QStringList keys;
    std::optional<PointerGoal> pointer;
};

// What the grid showed, for a send whose take-back brings a page of learned offers back.
struct GridSnapshot {
    std::array<GridCell, kCellCount> cells;
    GridView view = GridView::Group;
    std::array<bool, kCellCount> offered{};
};

// One send the grid can take back: how many characters it typed, what it taught, and what
// the grid showed before it where taking it back restores a page of offers.
struct SentEntry {
    int length = 0;
    Lesson lesson;
    std::optional<GridSnapshot> restore;
};

// The sends since the last group view, oldest first: a right click on the grid takes the
// newest back.
class UndoRecord {
  public:
    static constexpr int kLimit = 400;  // above this depth the grid starts over
    int depth() const { return int(sends_.size()); }
    bool empty() const { return sends_.empty(); }
    void clear() { sends_.clear(); }
    void startWith(SentEntry send) {
        sends_.clear();
        sends_.push_back(std::move(send));
    }
    void push(SentEntry send) { sends_.push_back(std::move(send)); }
    SentEntry pop() {
        SentEntry last = std::move(sends_.back());
        sends_.pop_back();
        return last;
    }
    const SentEntry& at(int depth) const { return sends_[std::size_t(depth - 1)]; }

  private:
    std::vector<SentEntry> sends_;
};

// The input state of one keyboard window, apart from any widget: the tables it read, the
// board, the grid's 42 cells, the title, the hover highlights and the undo record. Each
// operation changes the model and returns what the desktop is to see; the window draws the
// model after it.
class KeyboardModel {
  public:
    // The title shows startTitle until the first hover.
    KeyboardModel(bool composition, QString startTitle);

    TableData tables;  // read at start-up, then only looked up

    // Reading
    bool isComposition() const { return composition_; }
    const GridCell& cell(int index) const { return cells_[index]; }
    QStringList cellTexts() const;
    const QString& title() const { return title_; }
    QString keyCaption(int key) const;
    // The colours a key or a cell is drawn in, from the palette of the theme.
    Swatch keySwatch(int key) const;
    Colour keyColour(int key) const { return keySwatch(key).back; }
    std::optional<int> highlightedKey() const { return highlightedKey_; }
    Swatch cellSwatch(int cell) const;
    Colour cellColour(int cell) const { return cellSwatch(cell).back; }
    const Palette& palette() const { return *palette_; }
    void setTheme(Theme theme) { palette_ = &paletteOf(theme); }
    Level level() const { return level_; }
    Scheme scheme() const { return scheme_; }
    GridView view() const { return view_; }
    int currentKey() const { return key_; }
    int undoDepth() const { return undo_.depth(); }
    // Whether the phonetic boards of the tables read are captioned in Zhuyin (Bopomofo)
    // rather than pinyin.
    bool phoneticInZhuyin() const;
    // The alphabet of the phonetic boards: Zhuyin, or Jyutping when a Latin caption has a
    // spelling that pinyin lacks (baa, goe, seoi, a final p, t or k: sap, jat, bak), else
    // pinyin.
    PhoneticAlphabet phoneticAlphabet() const;
    // What the phonetic boards are called by their alphabet: 拼音, 注音 or 粵拼.
    SchemeName phoneticName() const;
    // The scheme toggle's: the scheme the next click switches to, 部首 from the phonetic
    // boards, from the radical boards the phonetic boards' name.
    SchemeName schemeToggleName() const;
    QString schemeToggleCaption() const { return schemeToggleName().face.toString(); }
    const Board& board() const;
    const BoardTables& boardTables() const;

    // Start-up: the greeting's first 24 characters on the first cells.
    void showGreeting(QStringView greeting);
    // Another table set chosen while running: its tables replace these, the board stays, and
    // the grid starts over with the start text and the new set's greeting.
    void replaceTables(TableData data);

    // Pointer over key 0-120: its group fills the grid and the title; the grid starts over.
    void hoverKey(int key);
    // Mouse-down on a key: the grid starts over on that key (nothing is redrawn).
    void pressKey(int key);
    // Pointer over cell 0-41: the cell is highlighted and the title explains it.
    void hoverCell(int cell);
    // Left mouse-down on a cell: types the cell's text and moves the grid on.
    Reaction pick(int cell);
    // Right mouse-down on a cell: takes the newest send back; nothing when there is none.
    Reaction undo();
    // An edit key typed something the grid cannot take back.
    void forgetSends();
    void toggleLevel();
    void toggleScheme();

    // Shows the symbol page: the symbols around the back cell, which reads "返回".
    void showSymbolPage(QStringView symbols);

    // Learning from the picks into these words (shared by both windows), and offering them;
    // none: off, and the grid is exactly the tables' own.
    void setLearning(LearnedWords* words);
    Learner& learner() { return learner_; }
    // Whether the cell holds a learned word offered after the one typed last.
    bool isOffered(int cell) const { return offered_[std::size_t(cell)]; }

  private:
    void startGridOver(int key);
    void recordClick(int cell);
    bool isSecondClickOnSameCell() const;
    void fillGrid(QStringView text);
    void fillTails(int start, const QString& picked, int pickedCell);
    void showGroupAgain(double points);
    // Learning: the learned words for the character first, then the phrase list's tails.
    bool fillLearnedTails(std::optional<int> start, const QString& picked, int pickedCell);
    // The symbol page with the words typed after this one before the symbols; false (and
    // nothing shown) when none is known.
    bool showOffersAfter(const QString& word);
    // A learned word can be shown and typed with these tables: each of its characters is in
    // them.
    bool canOffer(QStringView word) const;
    GridSnapshot snapshot() const { return {cells_, view_, offered_}; }
    void restore(const GridSnapshot& s);
    double pickFont() const { return composition_ ? 12 : 13; }

    const bool composition_;
    Level level_ = Level::One;
    Scheme scheme_ = Scheme::Pinyin;
    int key_ = kCentreKey;
    std::array<GridCell, kCellCount> cells_;
    QString title_;
    QString groupTitle_;  // the title of the group under the last key, shown again by cells
    GridView view_ = GridView::Group;
    std::array<QString, kCellCount> groupGrid_;
    std::array<QString, kCellCount> phraseGrid_;
    int phraseOrigin_ = 0;  // the cell of the character whose phrases are listed
    int phrasePick_ = 0;    // the cell of the phrase typed
    // The last two left clicks outside the symbol page, by turns; equal means the same cell
    // twice in a row.
    std::optional<int> clickA_;
    std::optional<int> clickB_;
    bool nextClickIsA_ = true;
    UndoRecord undo_;
    std::optional<int> highlightedKey_;
    std::optional<int> highlightedCell_;
    const Palette* palette_ = &paletteOf(Theme::Normal);
    Learner learner_;
    std::array<bool, kCellCount> offered_{};
    // The characters of the tables, read when a learned word is first checked.
    mutable std::optional<QSet<char32_t>> tableCharacters_;
};

}  // namespace qelvan
