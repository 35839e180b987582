#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/learned_words.h"

namespace qelvan {

// What a window's picks have just typed, as learning sees it: the word typed last (a
// character, a character with its tail, an offered word) and whether it was a single
// character picked alone, which the next single pick may join into a word.
struct LearningContext {
    QString lastWord;
    QString lastSingle;
};

// What one send taught, kept with the send so that taking it back takes the lesson back too.
struct Lesson {
    std::vector<LearnedChange> changes;
    LearningContext before;
};

// Turns one window's picks into what is learned: a character followed by its tail is a word,
// single characters typed one after the other are seen together, and each word or symbol
// counts what was typed after it. An edit key ends the run.
class Learner {
  public:
    // The words learned into, shared by both windows; none: learning is off.
    void setWords(LearnedWords* words) { words_ = words; }
    LearnedWords* words() const { return words_; }
    bool on() const { return words_ != nullptr && !paused_; }
    // Nothing is learned while the text goes where it should not be remembered (a password
    // field); what is offered stays.
    void setPaused(bool paused) { paused_ = paused; }
    void setClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

    const LearningContext& context() const { return context_; }

    Lesson typedCharacter(const QString& character);
    // The tail of a phrase after its character: the character's own lesson is replaced.
    Lesson typedTail(const QString& character, const QString& tail, const Lesson& characterLesson);
    Lesson typedWord(const QString& word);
    // A symbol from the symbol page: it ends a word, and what follows it is learned.
    Lesson typedSymbol(const QString& symbol);
    // An edit key: what comes next does not follow what came before.
    void breakRun() { context_ = {}; }
    void takeBack(const Lesson& lesson);

  private:
    std::int64_t now() const;
    LearnedChange follows(const QString& word, const QString& next) const;
    Lesson teach(std::vector<LearnedChange> changes, LearningContext after);

    LearnedWords* words_ = nullptr;
    bool paused_ = false;
    std::function<std::int64_t()> clock_;
    LearningContext context_;
};

}  // namespace qelvan
