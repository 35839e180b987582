/*
 * Replays a text through the learner, walking it character by character and sorting each into
 * typeable, symbol or neither. At a typeable character the longest known word is looked up: if
 * there is one, it is taught as character and tail and the walk skips past it, else the character
 * stands alone. The learner's context carries the run from one step to the next.
 */
#include "model/text_lessons.h"

#include <QStringList>

#include "data/characters.h"
#include "data/lookup.h"
#include "data/table_characters.h"

namespace qelvan {
namespace {

// The longest word at the start of the text that the phrase list or the learned words know.
QString longestWordAt(const QStringList& text, qsizetype at, const TableData& tables,
                      const LearnedWords& learned) {
    const QString& head = text[at];
    QString rest;
    // At most 16 characters are joined, so a longer word never matches.
    for (qsizetype i = at; i < text.size() && i < at + 16; ++i) rest += text[i];
    QString best;
    auto consider = [&](QStringView word) {
        if (word.size() > best.size() && rest.startsWith(word) && characterCount(word) >= 2)
            best = word.toString();
    };
    if (const std::optional<int> start = findPhraseStart(tables, head)) {
        // Relies on the lines that share a first character standing together: the scan stops at
        // the first line with another one.
        for (int j = *start; j < tables.phraseLines.size(); ++j) {
            const QStringView line = tables.phraseLines[j];
            if (firstCharacterView(line) != head) break;
            consider(line);
        }
    }
    // Learned words come second and replace a phrase only when they are longer.
    for (const QString& word : learned.wordsStartingWith(head, 1000)) consider(word);
    return best;
}

}  // namespace

TextLearned learnFromText(Learner& learner, const TableData& tables, QStringView text) {
    TextLearned out;
    if (!learner.on()) return out;
    QSet<char32_t> typeable = tableCharacters(tables);
    QSet<char32_t> symbols;
    for (char32_t c : tables.symbolLine.toUcs4()) symbols.insert(c);
    // A character that is also on the symbol line is thus taught as a symbol.
    typeable -= symbols;
    const QStringList characters = splitCharacters(text);
    for (qsizetype i = 0; i < characters.size();) {
        const QString& c = characters[i];
        const char32_t code = c.toUcs4().value(0);
        if (!typeable.contains(code)) {
            if (symbols.contains(code))
                learner.typedSymbol(c);
            else
                learner.breakRun();
            ++i;
            continue;
        }
        const QString word = longestWordAt(characters, i, tables, *learner.words());
        const Lesson first = learner.typedCharacter(c);
        if (word.isEmpty()) {
            ++out.characters;
            ++i;
            continue;
        }
        // Needs the lesson of the character just typed, which it cancels. For a known 甲乙丙 the tail
        // is 乙丙, and the walk moves on by 3.
        learner.typedTail(c, dropCharacters(word, 1), first);
        ++out.words;
        i += characterCount(word);
    }
    learner.breakRun();
    return out;
}

}  // namespace qelvan
