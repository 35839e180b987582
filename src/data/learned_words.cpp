/*
 * Counts in memory how often words were used and seen and which words followed them, and ranks
 * them for suggestion. A change arrives as a LearnedChange of signed amounts through apply(),
 * which keeps the word table, the index by first character, the follower count and the cached top
 * list in step. learn() also queues changes in unsaved_, from which takeUnsaved() hands them over
 * for saving, while a replay from the file calls apply() directly and queues nothing. bound()
 * evicts by applying and queueing negative changes. formatChange() and parseChange() turn changes
 * into lines of text and back.
 */
#include "data/learned_words.h"

#include <QList>
#include <algorithm>
#include <tuple>

#include "data/characters.h"

namespace qelvan {

// Takes back the counts but not the time: apply() moves `at` just for a change that grows
// something.
LearnedChange LearnedChange::negated() const {
    LearnedChange c = *this;
    c.uses = -uses;
    c.seen = -seen;
    c.count = -count;
    return c;
}

void LearnedWords::addWord(const QString& word) {
    // A one-character word has nothing left to complete, so it is not indexed. The list is not
    // checked for duplicates: call this when the word is new to words_.
    if (characterCount(word) >= 2) byHead_[firstCharacter(word)].append(word);
}

void LearnedWords::removeWord(const QString& word) {
    words_.remove(word);
    const QString head = firstCharacter(word);
    auto it = byHead_.find(head);
    if (it == byHead_.end()) return;
    it->removeOne(word);
    if (it->isEmpty()) byHead_.erase(it);
}

void LearnedWords::apply(const LearnedChange& change) {
    if (change.word.isEmpty()) return;
    if (change.kind == LearnedChange::Kind::Word) {
        auto it = words_.find(change.word);
        if (it == words_.end()) {
            // An unknown word has nothing to take away from, so a change without growth must not
            // create an entry.
            if (change.uses <= 0 && change.seen <= 0) return;
            it = words_.insert(change.word, {});
            addWord(change.word);
        }
        // Counts stop at 0: 3 uses and a change of -5 give 0, and a word with both counts at 0 is
        // removed below.
        it->uses = std::max(0, it->uses + change.uses);
        it->seen = std::max(0, it->seen + change.seen);
        const bool grew = change.uses > 0 || change.seen > 0;
        if (grew) it->at = std::max(it->at, change.at);
        if (it->uses == 0 && it->seen == 0) removeWord(change.word);
        // Runs last since it reads the new counts. After a removal `it` is no longer valid, which
        // is why `grew` was worked out earlier.
        keepTop(change.word, grew);
        return;
    }
    if (change.next.isEmpty()) return;
    auto from = next_.find(change.word);
    if (from == next_.end()) {
        // Past this check a follower is sure to be added, so no word is left with an empty list.
        if (change.count <= 0) return;
        from = next_.insert(change.word, {});
    }
    auto it = std::find_if(from->begin(), from->end(),
                           [&](const Follower& f) { return f.word == change.next; });
    if (it == from->end()) {
        if (change.count <= 0) return;
        from->push_back({change.next});
        it = from->end() - 1;
        ++nextCount_;
    }
    it->count = std::max(0, it->count + change.count);
    if (change.count > 0) it->at = std::max(it->at, change.at);
    if (it->count == 0) {
        from->erase(it);
        --nextCount_;
        if (from->empty()) next_.erase(from);
    }
}

void LearnedWords::learn(const std::vector<LearnedChange>& changes) {
    for (const LearnedChange& c : changes) {
        apply(c);
        unsaved_.push_back(c);
    }
    // Waiting for a tenth over spreads the cost of bound(): with a capacity of 1000 it runs at
    // 1101 entries and drops 101.
    if (entryCount() > capacity_ + capacity_ / 10) bound();
}

std::vector<LearnedChange> LearnedWords::takeUnsaved() {
    return std::exchange(unsaved_, {});
}

bool LearnedWords::ranksAbove(const QString& a, const QString& b) const {
    const WordCounts x = words_.value(a);
    const WordCounts y = words_.value(b);
    // Swapping a and b in the last place puts the smaller word first on a tie: for "ab" and "ac"
    // it asks whether "ac" > "ab", so "ab" ranks above.
    return std::tuple(x.weight(), x.at, b) > std::tuple(y.weight(), y.at, a);
}

void LearnedWords::keepTop(const QString& word, bool grew) {
    if (topStale_) return;
    const bool inTop = top_.contains(word);
    if (!grew) {
        // A word in the list that lost ground may have to yield to one outside it, which takes a
        // full scan, left to mostUsed(). A lowered word outside the list cannot enter it.
        if (inTop) topStale_ = true;
        return;
    }
    auto w = words_.constFind(word);
    if (w == words_.cend() || !offered(*w)) return;
    if (!inTop) {
        // The list is sorted, so when it is full, beating its last word is enough to enter; the
        // resize below then drops that last word.
        if (top_.size() >= kTopCount && !ranksAbove(word, top_.back())) return;
        top_.append(word);
    }
    std::sort(top_.begin(), top_.end(),
              [this](const QString& a, const QString& b) { return ranksAbove(a, b); });
    if (top_.size() > kTopCount) top_.resize(kTopCount);
}

const QStringList& LearnedWords::mostUsed() const {
    if (!topStale_) return top_;
    std::vector<const QString*> all;
    for (auto it = words_.cbegin(); it != words_.cend(); ++it)
        if (offered(*it)) all.push_back(&it.key());
    const auto end = all.begin() + std::min<std::ptrdiff_t>(kTopCount, std::ssize(all));
    std::partial_sort(all.begin(), end, all.end(),
                      [this](const QString* a, const QString* b) { return ranksAbove(*a, *b); });
    top_.clear();
    for (auto it = all.begin(); it != end; ++it) top_ << **it;
    topStale_ = false;
    return top_;
}

void LearnedWords::clear() {
    top_.clear();
    topStale_ = false;
    words_.clear();
    next_.clear();
    byHead_.clear();
    nextCount_ = 0;
    unsaved_.clear();
}

bool LearnedWords::isOffered(QStringView word) const {
    auto it = words_.constFind(word.toString());
    return it != words_.cend() && offered(*it);
}

QStringList LearnedWords::wordsStartingWith(QStringView head, int limit) const {
    // The index has single characters as keys, so a head of two or more characters finds nothing.
    auto list = byHead_.constFind(head.toString());
    if (list == byHead_.cend()) return {};
    std::vector<std::pair<const QString*, const WordCounts*>> found;
    for (const QString& word : *list) {
        const auto w = words_.constFind(word);
        // Not checked against the end: byHead_ holds just words that are in words_, a rule that
        // apply(), removeWord() and clear() keep.
        if (offered(*w)) found.emplace_back(&word, &*w);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tuple(a.second->weight(), a.second->at, *b.first) >
               std::tuple(b.second->weight(), b.second->at, *a.first);
    });
    QStringList out;
    for (const auto& f : found) {
        if (out.size() >= limit) break;
        out << *f.first;
    }
    return out;
}

QStringList LearnedWords::wordsAfter(QStringView word, int limit) const {
    auto from = next_.constFind(word.toString());
    if (from == next_.cend()) return {};
    std::vector<const Follower*> found;
    for (const Follower& f : *from) found.push_back(&f);
    std::sort(found.begin(), found.end(), [](const Follower* a, const Follower* b) {
        return std::tuple(a->count, a->at, b->word) > std::tuple(b->count, b->at, a->word);
    });
    QStringList out;
    for (const Follower* f : found) {
        if (out.size() >= limit) break;
        out << f->word;
    }
    return out;
}

void LearnedWords::bound() {
    const int excess = entryCount() - capacity_;
    if (excess <= 0) return;
    // Ranked by count, then age; the lowest `excess` go.
    struct Rank {
        int weight;
        std::int64_t at;
        const QString* word;
        const QString* next;  // null for a word
    };
    std::vector<Rank> ranks;
    ranks.reserve(std::size_t(entryCount()));
    for (auto it = words_.cbegin(); it != words_.cend(); ++it)
        ranks.push_back({it->weight(), it->at, &it.key(), nullptr});
    for (auto from = next_.cbegin(); from != next_.cend(); ++from)
        for (const Follower& f : *from) ranks.push_back({f.count, f.at, &from.key(), &f.word});
    // Brings the `excess` lowest to the front in no particular order, without sorting the rest.
    // Words and followers compete in one ranking.
    std::nth_element(ranks.begin(), ranks.begin() + excess, ranks.end(),
                     [](const Rank& a, const Rank& b) {
                         return std::tie(a.weight, a.at) < std::tie(b.weight, b.at);
                     });
    // The ranks point into words_ and next_, where apply() erases, so the drops are copied out in
    // full before the first is applied.
    std::vector<LearnedChange> drops;
    for (auto it = ranks.begin(); it != ranks.begin() + excess; ++it) {
        LearnedChange c;
        c.word = *it->word;
        if (it->next) {
            c.kind = LearnedChange::Kind::Next;
            c.next = *it->next;
            c.count = -it->weight;
        } else {
            // Both counts are taken off separately, since apply() removes a word when each is 0.
            const WordCounts w = words_.value(c.word);
            c.uses = -w.uses;
            c.seen = -w.seen;
        }
        drops.push_back(std::move(c));
    }
    // The drops are written too, so that the file holds what memory holds.
    for (const LearnedChange& c : drops) {
        apply(c);
        unsaved_.push_back(c);
    }
}

// Applying these to an empty LearnedWords gives the same counts. Nothing is queued as unsaved.
std::vector<LearnedChange> LearnedWords::records() const {
    std::vector<LearnedChange> out;
    out.reserve(std::size_t(entryCount()));
    for (auto it = words_.cbegin(); it != words_.cend(); ++it) {
        LearnedChange c;
        c.word = it.key();
        c.uses = it->uses;
        c.seen = it->seen;
        c.at = it->at;
        out.push_back(std::move(c));
    }
    for (auto from = next_.cbegin(); from != next_.cend(); ++from) {
        for (const Follower& f : *from) {
            LearnedChange c;
            c.kind = LearnedChange::Kind::Next;
            c.word = from.key();
            c.next = f.word;
            c.count = f.count;
            c.at = f.at;
            out.push_back(std::move(c));
        }
    }
    return out;
}

QString LearnedWords::listing() const {
    QStringList words = words_.keys();
    words.sort();
    QString out;
    for (const QString& word : words) {
        const WordCounts w = words_.value(word);
        out += QStringLiteral("%1\t%2 次%3\n")
                   .arg(word)
                   .arg(w.weight())
                   .arg(offered(w) ? QString() : QStringLiteral("（未提示）"));
    }
    QStringList from = next_.keys();
    from.sort();
    for (const QString& word : from) {
        const QStringList after = wordsAfter(word, int(next_.find(word)->size()));
        out += QStringLiteral("%1 →\t%2\n").arg(word, after.join(u' '));
    }
    return out;
}

// Both kinds have five tab-separated fields, as parseChange() demands: "ab" with 3 uses, 1 seen
// and time 1700 gives w, ab, 3, 1, 1700. Nothing is escaped, so a word must hold no tab or line
// break.
QByteArray formatChange(const LearnedChange& c) {
    QByteArray line;
    if (c.kind == LearnedChange::Kind::Word) {
        line = "w\t" + c.word.toUtf8() + '\t' + QByteArray::number(c.uses) + '\t' +
               QByteArray::number(c.seen);
    } else {
        line =
            "n\t" + c.word.toUtf8() + '\t' + c.next.toUtf8() + '\t' + QByteArray::number(c.count);
    }
    return line + '\t' + QByteArray::number(qlonglong(c.at)) + '\n';
}

namespace {

// A word of the file: text without tabs, controls or replacement characters.
bool readWord(QByteArrayView field, QString& word) {
    if (field.isEmpty() || field.size() > 256) return false;
    // Invalid UTF-8 turns into U+FFFD here and is refused by the loop. The limit of 256 above is
    // in bytes, about 85 characters of three bytes.
    word = QString::fromUtf8(field);
    for (QChar c : word)
        if (c.unicode() < 0x20 || c == QChar::ReplacementCharacter) return false;
    return true;
}

bool readNumber(QByteArrayView field, int& n) {
    bool ok = false;
    n = field.toInt(&ok);
    return ok;
}

}  // namespace

bool parseChange(QByteArrayView line, LearnedChange& c) {
    QList<QByteArrayView> f;
    for (qsizetype start = 0;;) {
        const qsizetype tab = line.indexOf('\t', start);
        f.append(line.sliced(start, (tab < 0 ? line.size() : tab) - start));
        // Stops at the sixth field, which is enough to refuse the line without splitting the rest.
        if (tab < 0 || f.size() > 5) break;
        start = tab + 1;
    }
    if (f.size() != 5) return false;
    // The "w" branch sets no kind and relies on the default, so a reused c must be reset.
    c = {};
    bool ok = false;
    c.at = f[4].toLongLong(&ok);
    if (!ok) return false;
    if (f[0] == "w") {
        return readWord(f[1], c.word) && readNumber(f[2], c.uses) && readNumber(f[3], c.seen);
    }
    if (f[0] == "n") {
        c.kind = LearnedChange::Kind::Next;
        return readWord(f[1], c.word) && readWord(f[2], c.next) && readNumber(f[3], c.count);
    }
    return false;
}

}  // namespace qelvan
