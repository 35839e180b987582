#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace qelvan {

// One change to what was learned: a word's counts, or how often one word followed another.
// Every record of the store's file is one of these, so that reading a file is adding its
// records up and taking a send back is adding its changes negated.
struct LearnedChange {
    enum class Kind : std::uint8_t { Word, Next };
    Kind kind = Kind::Word;
    QString word;
    QString next;         // Next: the word typed after `word`
    int uses = 0;         // Word: typed as a whole (a character and its tail, an offered word)
    int seen = 0;         // Word: typed as single characters one after the other
    int count = 0;        // Next: how often `next` followed
    std::int64_t at = 0;  // seconds since the epoch: when it was learned

    LearnedChange negated() const;
    bool operator==(const LearnedChange&) const = default;
};

// What the keyboard learned from what the user typed: the words, and for each word the words
// typed after it. Counts only; the store writes the changes to the user's data folder.
class LearnedWords {
  public:
    // The most entries (words and followers together) kept; the least used go first.
    static constexpr int kDefaultCapacity = 100000;
    // A word typed as single characters is offered once it was seen this often.
    static constexpr int kSeenToOffer = 2;

    explicit LearnedWords(int capacity = kDefaultCapacity) : capacity_(capacity) {}

    void apply(const LearnedChange& change);
    // Applies the changes and keeps them for the store to write.
    void learn(const std::vector<LearnedChange>& changes);
    // The changes learned since the store last took them.
    std::vector<LearnedChange> takeUnsaved();
    bool hasUnsaved() const { return !unsaved_.empty(); }
    void clear();

    // The words that begin with this character and are offered, most used first, then most
    // recent; at most `limit`.
    QStringList wordsStartingWith(QStringView head, int limit) const;
    // The words typed after this one, most often first, then most recent; at most `limit`.
    QStringList wordsAfter(QStringView word, int limit) const;
    bool isOffered(QStringView word) const;
    // The words typed most, single characters included, most used first; at most kTopCount.
    const QStringList& mostUsed() const;
    static constexpr int kTopCount = 36;

    int wordCount() const { return int(words_.size()); }
    int nextCount() const { return nextCount_; }
    int entryCount() const { return wordCount() + nextCount(); }
    // Drops the least used entries (by count, then age) until at most the capacity remain.
    void bound();

    // Everything as change records: one for each word and each follower.
    std::vector<LearnedChange> records() const;
    // A readable listing: each word with its counts, and what followed it.
    QString listing() const;

  private:
    struct WordCounts {
        int uses = 0;
        int seen = 0;
        std::int64_t at = 0;
        int weight() const { return uses + seen; }
    };
    // A word typed after another. Each word keeps its followers in a small vector: most
    // words have one or two, and a hash for each would cost kilobytes.
    struct Follower {
        QString word;
        int count = 0;
        std::int64_t at = 0;
    };
    static bool offered(const WordCounts& w) { return w.uses > 0 || w.seen >= kSeenToOffer; }
    void addWord(const QString& word);
    void removeWord(const QString& word);
    bool ranksAbove(const QString& a, const QString& b) const;
    void keepTop(const QString& word, bool grew);

    int capacity_;
    QHash<QString, WordCounts> words_;
    QHash<QString, std::vector<Follower>> next_;
    int nextCount_ = 0;
    // The words of two characters or more, by their first character.
    QHash<QString, QStringList> byHead_;
    std::vector<LearnedChange> unsaved_;
    // The most used words, kept as counts grow; worked out again after a count fell.
    mutable QStringList top_;
    mutable bool topStale_ = false;
};

// The store's file format: one change a line, UTF-8, fields split by tabs:
//   w <word> <uses> <seen> <at>
//   n <word> <next> <count> <at>
// Lines starting with '#' are comments.
QByteArray formatChange(const LearnedChange& change);
// Parses one line (without its end); false for a line that is not a record.
bool parseChange(QByteArrayView line, LearnedChange& change);

}  // namespace qelvan
