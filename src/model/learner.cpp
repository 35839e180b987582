/*
 * Each pick becomes a list of changes that teach applies to the shared learned words, after which
 * the context moves on to what was just typed. The returned lesson keeps those changes and the
 * context from before them, so takeBack can apply them negated and restore that context. Lessons
 * therefore have to be taken back newest first.
 */
#include "model/learner.h"

#include <ctime>

namespace qelvan {

std::int64_t Learner::now() const {
    return clock_ ? clock_() : std::int64_t(std::time(nullptr));
}

LearnedChange Learner::follows(const QString& word, const QString& next) const {
    LearnedChange c;
    c.kind = LearnedChange::Kind::Next;
    c.word = word;
    c.next = next;
    c.count = 1;
    c.at = now();
    return c;
}

// words_ must be set, which the callers ensure through on(). The lesson copies context_ before it
// is replaced below.
Lesson Learner::teach(std::vector<LearnedChange> changes, LearningContext after) {
    Lesson lesson{std::move(changes), context_};
    words_->learn(lesson.changes);
    context_ = std::move(after);
    return lesson;
}

Lesson Learner::typedCharacter(const QString& character) {
    if (!on()) return {};
    std::vector<LearnedChange> changes;
    LearnedChange used;
    used.word = character;
    used.uses = 1;
    used.at = now();
    changes.push_back(used);
    // Picking 甲 and then 乙 teaches, on the second pick, one use of 乙, 乙 after 甲, and 甲乙 seen once.
    if (!context_.lastWord.isEmpty()) changes.push_back(follows(context_.lastWord, character));
    if (!context_.lastSingle.isEmpty()) {
        LearnedChange pair;
        pair.word = context_.lastSingle + character;
        pair.seen = 1;
        pair.at = now();
        changes.push_back(pair);
    }
    return teach(std::move(changes), {character, character});
}

Lesson Learner::typedTail(const QString& character, const QString& tail,
                          const Lesson& characterLesson) {
    if (!on()) return {};
    std::vector<LearnedChange> changes;
    // Cancels all that the character taught by itself. The new lesson's before is the context the
    // character left, so taking back the tail puts the character's own lesson in force again.
    for (const LearnedChange& c : characterLesson.changes) changes.push_back(c.negated());
    const QString word = character + tail;
    LearnedChange w;
    w.word = word;
    w.uses = 1;
    w.at = now();
    changes.push_back(w);
    // The word follows what the character followed.
    const QString& before = characterLesson.before.lastWord;
    if (!before.isEmpty()) changes.push_back(follows(before, word));
    return teach(std::move(changes), {word, {}});
}

Lesson Learner::typedWord(const QString& word) {
    if (!on()) return {};
    std::vector<LearnedChange> changes;
    LearnedChange w;
    w.word = word;
    w.uses = 1;
    w.at = now();
    changes.push_back(w);
    if (!context_.lastWord.isEmpty()) changes.push_back(follows(context_.lastWord, word));
    // lastSingle is left empty, so a character picked next is not paired with this word.
    return teach(std::move(changes), {word, {}});
}

Lesson Learner::typedSymbol(const QString& symbol) {
    if (!on()) return {};
    std::vector<LearnedChange> changes;
    if (!context_.lastWord.isEmpty() && !symbol.isEmpty())
        changes.push_back(follows(context_.lastWord, symbol));
    return teach(std::move(changes), {symbol, {}});
}

void Learner::takeBack(const Lesson& lesson) {
    // Tests words_ rather than on(), so a lesson can still be taken back while learning is paused.
    if (!words_) return;
    std::vector<LearnedChange> undo;
    for (auto it = lesson.changes.rbegin(); it != lesson.changes.rend(); ++it)
        undo.push_back(it->negated());
    words_->learn(undo);
    context_ = lesson.before;
}

}  // namespace qelvan
