#include "model/keyboard_model.h"

#include <algorithm>

#include "data/characters.h"
#include "data/lookup.h"
#include "data/table_characters.h"
#include "output/send_text.h"

namespace qelvan {
namespace {

constexpr int kBackCell = kMiddleCell;
constexpr int kColumns = 6;
// Rows of learned words offered before the symbols after a word (the symbol page keeps two
// rows of symbols then: the commonest punctuation).
constexpr int kOfferRows = 5;
// Words typed after a character offered in its phrase list, before the tables' tails.
constexpr int kNextInPhraseList = 6;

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
    tableCharacters_.reset();
    offered_ = {};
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
    offered_ = {};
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
    offered_ = {};
}

void KeyboardModel::showGroupAgain(double points) {
    offered_ = {};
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

    const bool learning = learner_.words() != nullptr;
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

    const bool fromGroup = picked && !picked->isEmpty() && view_ == GridView::Group;
    const bool associates = fromGroup && !board().noAssociationKeys.contains(key_);
    std::optional<int> start;
    if (associates) start = findPhraseStart(tables, *picked);
    Lesson lesson;  // what this send taught, taken back with it
    if (fromGroup && sent) lesson = learner_.typedCharacter(text);

    if (view_ == GridView::PhraseList && length > 0) {
        // A phrase. If an edit key cleared the record since the character was typed, depth 1
        // stands for nothing of ours: taking it back must not erase the edit.
        const QString character = phraseGrid_[std::size_t(phraseOrigin_)];
        // An offered word after the character is a word of its own, not the character's tail.
        lesson = cell == phraseOrigin_ ? learner_.typedCharacter(text)
                 : offered_[std::size_t(cell)]
                     ? learner_.typedWord(text)
                     : learner_.typedTail(character, text,
                                          undo_.empty() ? Lesson{} : undo_.at(1).lesson);
        if (undo_.empty()) undo_.push({});
        undo_.push({length, std::move(lesson), std::nullopt});
        phrasePick_ = cell;
        showSymbolPage(tables.symbolLine);
        if (learning) showOffersAfter(learner_.context().lastWord);
        reaction.pointer = PointerGoal::cell(kBackCell);
    } else if (view_ == GridView::SymbolPage || view_ == GridView::AfterPhrase) {
        if (view_ == GridView::AfterPhrase) {
            for (const std::optional<int>& other : {clickA_, clickB_})
                if (other && *other != cell && *other != phrasePick_)
                    cells_[*other].points = kSmallFont;
        }
        if (sent) {
            const bool offeredWord = offered_[std::size_t(cell)];
            lesson = offeredWord ? learner_.typedWord(text) : learner_.typedSymbol(text);
            if (undo_.depth() <= UndoRecord::kLimit) {
                std::optional<GridSnapshot> before;
                if (learning) before = snapshot();
                // What followed the word or symbol before comes up next; the symbols keep
                // their cells as long as the offers fill their rows.
                if (learning && view_ == GridView::SymbolPage) {
                    showSymbolPage(tables.symbolLine);
                    showOffersAfter(text);
                }
                undo_.push({length, std::move(lesson), std::move(before)});
            } else {
                // Depth limit: the grid starts over from the group, as a group view.
                view_ = GridView::Group;
                undo_.clear();
                showGroupAgain(kGroupFont);
            }
        }
    }

    const bool afterPhrase = view_ == GridView::SymbolPage || view_ == GridView::AfterPhrase;
    bool opened = learning && associates && fillLearnedTails(start, *picked, cell);
    if (!opened && start) {
        fillTails(*start, *picked, cell);
        opened = true;
    }
    if (opened) {
        view_ = GridView::PhraseList;
        undo_.startWith({1, std::move(lesson), std::nullopt});
        phraseOrigin_ = cell;
        for (int i = 0; i < kCellCount; ++i) phraseGrid_[i] = cells_[i].text;
    } else if (!afterPhrase && sent) {
        undo_.startWith({1, std::move(lesson), std::nullopt});  // the single character just typed
        // A character with no phrases: what the user typed after it, if anything.
        if (learning && associates) {
            const GridSnapshot group = snapshot();
            showSymbolPage(tables.symbolLine);
            if (showOffersAfter(text)) {
                reaction.pointer = PointerGoal::cell(kBackCell);
            } else {
                restore(group);
            }
        }
    }
    return reaction;
}

Reaction KeyboardModel::undo() {
    if (undo_.empty()) return {};
    const int depth = undo_.depth();
    const SentEntry sent = undo_.pop();
    learner_.takeBack(sent.lesson);
    if (sent.restore) {
        restore(*sent.restore);
    } else if (depth == 2) {
        for (int i = 0; i < kCellCount; ++i)
            cells_[i] = {phraseGrid_[i], i == phraseOrigin_ ? 12.0 : kSmallFont};
        offered_ = {};
        view_ = GridView::PhraseList;
    } else if (depth == 1) {
        showGroupAgain(12);
        clickA_.reset();
        clickB_.reset();
        // Back at the group view, never the symbol page (reachable when an edit key cleared
        // the record on the symbol page and a symbol was then recorded at depth 1).
        view_ = GridView::Group;
    }
    return {Paced::Undo, QStringList(sent.length, QStringLiteral("\b")), std::nullopt};
}

void KeyboardModel::setLearning(LearnedWords* words) {
    learner_.setWords(words);
    learner_.breakRun();
    offered_ = {};
}

void KeyboardModel::forgetSends() {
    undo_.clear();
    learner_.breakRun();
}

void KeyboardModel::restore(const GridSnapshot& s) {
    cells_ = s.cells;
    view_ = s.view;
    offered_ = s.offered;
}

bool KeyboardModel::canOffer(QStringView word) const {
    if (!tableCharacters_) {
        tableCharacters_ = tableCharacters(tables);
        tableCharacters_->remove(U'&');  // shown by the access-key convention, never learned
    }
    for (char32_t c : word.toUcs4())
        if (!tableCharacters_->contains(c)) return false;
    return !word.isEmpty();
}

bool KeyboardModel::fillLearnedTails(std::optional<int> start, const QString& picked,
                                     int pickedCell) {
    const LearnedWords& learned = *learner_.words();
    QStringList tails;
    for (const QString& word : learned.wordsStartingWith(picked, kCellCount - 1))
        if (canOffer(word)) tails << dropCharacters(word, characterCount(picked));
    // Then what was typed after the character, and the words typed most.
    QStringList others;
    for (const QString& next : learned.wordsAfter(picked, kNextInPhraseList))
        if (!tails.contains(next) && canOffer(next)) others << next;
    if (tails.isEmpty() && others.isEmpty()) return false;
    const qsizetype firstOther = tails.size();
    tails += others;
    if (start) {
        for (int j = *start; tails.size() < kCellCount - 1; ++j) {
            const QStringView line = tables.phraseLines[j];
            if (firstCharacter(line) != picked) break;
            const QString tail = dropCharacters(line, 1);
            if (!tails.contains(tail)) tails << tail;
        }
    }
    offered_ = {};
    qsizetype next = 0;
    for (int k = 0; k < kCellCount; ++k) {
        if (k == pickedCell) continue;
        const qsizetype i = next++;
        const QString tail = i < tails.size() ? tails[i] : QString();
        cells_[k] = {tail, characterCount(tail) == 1 ? pickFont() : kSmallFont};
        offered_[std::size_t(k)] = i >= firstOther && i < firstOther + others.size();
    }
    return true;
}

bool KeyboardModel::showOffersAfter(const QString& word) {
    // The offers take the first rows, around the back cell, and the symbols start on the row
    // after the last offer, so that they keep their columns.
    const int room = kOfferRows * kColumns - (kBackCell < kOfferRows * kColumns ? 1 : 0);
    QStringList words;
    for (const QString& next : learner_.words()->wordsAfter(word, room))
        if (canOffer(next)) words << next;
    // Then the words typed most, whatever came before them.
    for (const QString& next : learner_.words()->mostUsed()) {
        if (words.size() >= room) break;
        if (!words.contains(next) && canOffer(next)) words << next;
    }
    if (words.isEmpty()) return false;
    const QStringList symbols = splitCharacters(tables.symbolLine, kCellCount);
    offered_ = {};
    qsizetype nextWord = 0, nextSymbol = 0;
    int symbolStart = kCellCount;
    for (int i = 0; i < kCellCount; ++i) {
        if (i == kBackCell) continue;
        if (nextWord < words.size()) {
            const QString& w = words[nextWord++];
            cells_[i] = {w, characterCount(w) == 1 ? kSymbolFont : kSmallFont};
            offered_[std::size_t(i)] = true;
            if (nextWord == words.size()) symbolStart = (i / kColumns + 1) * kColumns;
        } else if (i < symbolStart) {
            cells_[i] = {QString(), kSymbolFont};
        } else {
            cells_[i] = {nextSymbol < symbols.size() ? symbols[nextSymbol++] : QString(),
                         kSymbolFont};
        }
    }
    return true;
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
