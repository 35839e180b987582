#include "model/keyboard_model.h"

#include <algorithm>

#include "data/characters.h"
#include "data/lookup.h"
#include "output/send_text.h"

namespace qelvan {
namespace {

constexpr int kBackCell = kMiddleCell;

// The text cells 24-41 carry until the grid is first filled.
constexpr const char* kStartNotice[18] = {"指向", "按鍵", "即見", "字組", "點字", "即打",
                                          "右鍵", "撤回", "",     "右擊", "按鍵", "切換",
                                          "寫字", "板　", "",     "",     "",     ""};

int boardIndex(Scheme scheme, Level level) {
    return boardNumber(scheme == Scheme::Radical ? 1 : 0, level == Level::Two ? 1 : 0);
}

}  // namespace

KeyboardModel::KeyboardModel(bool composition, QString startTitle)
    : composition_(composition), title_(std::move(startTitle)) {
    for (int i = 24; i < kCellCount; ++i) cells_[i].text = QString::fromUtf8(kStartNotice[i - 24]);
}

const Board& KeyboardModel::board() const {
    return kBoards[boardIndex(scheme_, level_)];
}

const BoardTables& KeyboardModel::boardTables() const {
    return tables.boards[boardIndex(scheme_, level_)];
}

bool KeyboardModel::phoneticInZhuyin() const {
    // The first key caption that starts with a Latin or a Bopomofo letter tells (symbol keys
    // have captions of Chinese words).
    for (const QString& caption : tables.boards[0].keys) {
        if (caption.isEmpty()) continue;
        const char16_t c = caption.front().unicode();
        if (c >= 0x3105 && c <= 0x312F) return true;
        if (c < 0x80 && caption.front().isLetter()) return false;
    }
    return false;
}

namespace {

// A key caption in Jyutping that pinyin could not spell: a long aa, the vowels oe and eo, or
// a syllable that ends in a stop (a caption cut to four letters keeps its start).
bool isJyutpingOnly(const QString& caption) {
    QString s = caption;
    if (s.endsWith(u'+')) s.chop(1);
    if (s.isEmpty() || s.front().unicode() >= 0x80 || !s.front().isLower()) return false;
    for (QChar c : s) {
        if (c.unicode() >= 0x80 || !(c.isLower() || c == u'N')) return false;
    }
    if (s.contains(QLatin1String("aa")) || s.contains(QLatin1String("oe")) ||
        s.contains(QLatin1String("eo"))) {
        return true;
    }
    const QChar last = s.back();
    return s.size() > 1 && (last == u'p' || last == u't' || last == u'k');
}

}  // namespace

PhoneticAlphabet KeyboardModel::phoneticAlphabet() const {
    if (phoneticInZhuyin()) return PhoneticAlphabet::Zhuyin;
    const auto& captions = tables.boards[0].keys;
    return std::any_of(captions.begin(), captions.end(), isJyutpingOnly)
               ? PhoneticAlphabet::Jyutping
               : PhoneticAlphabet::Pinyin;
}

SchemeName KeyboardModel::phoneticName() const {
    switch (phoneticAlphabet()) {
        case PhoneticAlphabet::Zhuyin:
            return {u"注", u"注音"};
        case PhoneticAlphabet::Jyutping:
            return {u"粵", u"粵拼"};
        case PhoneticAlphabet::Pinyin:
            break;
    }
    return {u"拼", u"拼音"};
}

SchemeName KeyboardModel::schemeToggleName() const {
    if (scheme_ == Scheme::Pinyin) return {u"部", u"部首"};
    return phoneticName();
}

QStringList KeyboardModel::cellTexts() const {
    QStringList out;
    for (const GridCell& c : cells_) out << c.text;
    return out;
}

QString KeyboardModel::keyCaption(int key) const {
    return leftCharacters(boardTables().keys[key], 4);
}

Swatch KeyboardModel::keySwatch(int key) const {
    return highlightedKey_ == key ? palette_->highlightedKey
                                  : palette_->bands[std::size_t(bandIndex(key, board().bandEnds))];
}

Swatch KeyboardModel::cellSwatch(int cell) const {
    return highlightedCell_ == cell ? palette_->highlightedCell : palette_->plainCell;
}

void KeyboardModel::showGreeting(QStringView greeting) {
    const QStringList characters = splitCharacters(greeting, 24);
    for (int i = 0; i < 24; ++i) cells_[i].text = i < characters.size() ? characters[i] : QString();
}

void KeyboardModel::replaceTables(TableData data) {
    tables = std::move(data);
    startGridOver(kCentreKey);
    groupGrid_ = {};
    phraseGrid_ = {};
    highlightedKey_.reset();
    highlightedCell_.reset();
    for (GridCell& c : cells_) c = GridCell{};
    for (int i = 24; i < kCellCount; ++i) cells_[i].text = QString::fromUtf8(kStartNotice[i - 24]);
    showGreeting(tables.startLine);
}

void KeyboardModel::startGridOver(int key) {
    view_ = GridView::Group;
    undo_.clear();
    clickA_.reset();
    clickB_.reset();
    key_ = key;
}

void KeyboardModel::fillGrid(QStringView text) {
    const QStringList characters = splitCharacters(text, kCellCount);
    for (int i = 0; i < kCellCount; ++i)
        cells_[i].text = i < characters.size() ? characters[i] : QString();
}

void KeyboardModel::hoverKey(int key) {
    startGridOver(key);
    for (GridCell& c : cells_) c.points = kGroupFont;
    highlightedCell_.reset();
    highlightedKey_ = key;

    fillGrid(boardTables().cells[key]);
    // The ampersand cell shows "&" in its key's group, whatever the table holds there.
    if (key == board().ampersandKey) cells_[board().ampersandCell].text = QStringLiteral("&&");
    title_ = boardTables().titles[key];
    groupTitle_ = title_;
    for (int i = 0; i < kCellCount; ++i) groupGrid_[i] = cells_[i].text;
}

void KeyboardModel::pressKey(int key) {
    startGridOver(key);
}

void KeyboardModel::hoverCell(int index) {
    highlightedKey_.reset();
    highlightedCell_ = index;
    const QString& text = cells_[index].text;
    const qsizetype length = characterCount(text);
    if (length == 1) {
        // Every hint list is searched, a one-line list too.
        if (auto hint = findHint(tables, text)) {
            title_ = *hint;
            return;
        }
    } else if (length >= 2) {
        title_ = text;
        return;
    }
    title_ = groupTitle_;
}

void KeyboardModel::recordClick(int cell) {
    (nextClickIsA_ ? clickA_ : clickB_) = cell;
    nextClickIsA_ = !nextClickIsA_;
}

bool KeyboardModel::isSecondClickOnSameCell() const {
    return clickA_ && clickB_ && *clickA_ == *clickB_;
}

// The tails of the phrases of the picked text, from its first phrase on, in every cell but
// the picked one; the cells after the group's last phrase are emptied.
void KeyboardModel::fillTails(int start, const QString& picked, int pickedCell) {
    int j = start;
    for (int k = 0; k < kCellCount; ++k, ++j) {
        if (k == pickedCell && ++k >= kCellCount) return;
        const QStringView line = tables.phraseLines[j];  // empty past the last phrase
        const QString tail = dropCharacters(line, 1);
        cells_[k].text = tail;
        cells_[k].points = characterCount(tail) == 1 ? pickFont() : kSmallFont;
        if (firstCharacter(line) != picked) {
            for (int m = k; m < kCellCount; ++m)
                if (m != pickedCell) cells_[m].text.clear();
            return;
        }
    }
}

void KeyboardModel::showSymbolPage(QStringView symbols) {
    const QStringList characters = splitCharacters(symbols, kCellCount);
    qsizetype next = 0;
    for (int i = 0; i < kCellCount; ++i) {
        if (i == kBackCell) continue;
        cells_[i].text = next < characters.size() ? characters[next] : QString();
        cells_[i].points = kSymbolFont;
        ++next;
    }
    cells_[kBackCell] = {QStringLiteral("返回"), kSmallFont};
    view_ = GridView::SymbolPage;
}

void KeyboardModel::showGroupAgain(double points) {
    for (int i = 0; i < kCellCount; ++i) cells_[i] = {groupGrid_[i], points};
}

Reaction KeyboardModel::pick(int cell) {
    // The text under the pointer now is what is typed, whatever happens during the pause.
    std::optional<QString> picked;
    if (view_ != GridView::SymbolPage) {
        picked = cells_[cell].text;
        recordClick(cell);
    }
    cells_[cell].points = pickFont();

    if (picked && isSecondClickOnSameCell() && board().repeatClickKeys.contains(key_))
        return {Paced::RepeatClick, {}, PointerGoal::key(kCentreKey)};
    if (key_ == board().ampersandKey && cell == board().ampersandCell)
        return {std::nullopt, {QStringLiteral("&")}, std::nullopt};

    Reaction reaction{Paced::Pick, {}, std::nullopt};
    const QString text = cells_[cell].text;
    const int length = int(characterCount(text));
    bool sent = false;
    if (view_ == GridView::SymbolPage && cell == kBackCell) {
        view_ = GridView::AfterPhrase;
        reaction.pointer = PointerGoal::key(kCentreKey);
    } else {
        sent = length > 0;
        if (sent) reaction.keys << escapeForSending(text);
        if (view_ == GridView::SymbolPage) reaction.pointer = PointerGoal::cell(kBackCell);
    }

    std::optional<int> start;
    if (picked && !picked->isEmpty() && view_ == GridView::Group &&
        !board().noAssociationKeys.contains(key_))
        start = findPhraseStart(tables, *picked);

    if (view_ == GridView::PhraseList && length > 0) {
        // A phrase. If an edit key cleared the record since the character was typed, depth 1
        // stands for nothing of ours: taking it back must not erase the edit.
        if (undo_.empty()) undo_.push(0);
        undo_.push(length);
        phrasePick_ = cell;
        showSymbolPage(tables.symbolLine);
        reaction.pointer = PointerGoal::cell(kBackCell);
    } else if (view_ == GridView::SymbolPage || view_ == GridView::AfterPhrase) {
        if (view_ == GridView::AfterPhrase) {
            for (const std::optional<int>& other : {clickA_, clickB_})
                if (other && *other != cell && *other != phrasePick_)
                    cells_[*other].points = kSmallFont;
        }
        if (sent) {
            if (undo_.depth() <= UndoRecord::kLimit) {
                undo_.push(length);
            } else {
                // Depth limit: the grid starts over from the group, as a group view.
                view_ = GridView::Group;
                undo_.clear();
                showGroupAgain(kGroupFont);
            }
        }
    }

    const bool afterPhrase = view_ == GridView::SymbolPage || view_ == GridView::AfterPhrase;
    if (start) {
        fillTails(*start, *picked, cell);
        view_ = GridView::PhraseList;
        undo_.startWith(1);
        phraseOrigin_ = cell;
        for (int i = 0; i < kCellCount; ++i) phraseGrid_[i] = cells_[i].text;
    } else if (!afterPhrase && sent) {
        undo_.startWith(1);  // the single character (or symbol) just typed
    }
    return reaction;
}

Reaction KeyboardModel::undo() {
    if (undo_.empty()) return {};
    const int depth = undo_.depth();
    const int length = undo_.pop();
    if (depth == 2) {
        for (int i = 0; i < kCellCount; ++i)
            cells_[i] = {phraseGrid_[i], i == phraseOrigin_ ? 12.0 : kSmallFont};
        view_ = GridView::PhraseList;
    } else if (depth == 1) {
        showGroupAgain(12);
        clickA_.reset();
        clickB_.reset();
        // Back at the group view, never the symbol page (reachable when an edit key cleared
        // the record on the symbol page and a symbol was then recorded at depth 1).
        view_ = GridView::Group;
    }
    return {Paced::Undo, QStringList(length, QStringLiteral("\b")), std::nullopt};
}

void KeyboardModel::toggleLevel() {
    level_ = level_ == Level::One ? Level::Two : Level::One;
    highlightedKey_.reset();  // every key takes the new board's colours
}

void KeyboardModel::toggleScheme() {
    scheme_ = scheme_ == Scheme::Pinyin ? Scheme::Radical : Scheme::Pinyin;
    highlightedKey_.reset();
}

}  // namespace qelvan
