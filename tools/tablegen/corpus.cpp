/*
 * Turns a word list into character and word frequencies and a ranking of the repertoire's hanzi.
 * buildCorpus first collects the characters that are not hanzi of the repertoire and looks for one
 * replacement for each, accepted only if the two share a toneless syllable. It then counts the
 * words with the replacements made, so the replacement map has to be complete before counting
 * starts. The ranking comes last because it sorts by those counts. The sources are only read.
 */
#include "corpus.h"

#include <algorithm>
#include <set>

#include "pinyin.h"

namespace tablegen {
namespace {

// Returns a reference into the sources, or to a shared empty list when the character or field is
// absent, so callers can loop over it without a check.
const std::vector<char32_t>& variantTargets(const Sources& sources, char32_t c, const char* field) {
    static const std::vector<char32_t> kNone;
    const auto it = sources.unihan.variants.find(c);
    if (it == sources.unihan.variants.end()) return kNone;
    const auto f = it->second.find(field);
    return f == it->second.end() ? kNone : f->second;
}

// The Big5 form of a character that Big5 lacks, when exactly one is safe to assume: a
// semantic or z-variant in Big5 (爲 -> 為), or else a Big5 character with the same simplified
// form (僞 and 偽 both simplify to 伪). The two must share a reading, and bare radical forms
// (扌, 氵) are left alone.
std::optional<char32_t> big5Form(const Sources& sources, const Big5Repertoire& big5, char32_t c) {
    // A residual of 0 means the character is itself a radical. Characters without radical data,
    // such as punctuation, stop here too.
    if (const auto rs = sources.unihan.radicalStrokes.find(c);
        rs == sources.unihan.radicalStrokes.end() || rs->second.residual == 0) {
        return std::nullopt;
    }
    std::set<char32_t> candidates;
    for (const char* field : {"kSemanticVariant", "kZVariant"}) {
        for (char32_t t : variantTargets(sources, c, field)) {
            if (big5.isHanzi(t)) candidates.insert(t);
        }
    }
    // The way through the simplified form is tried only when the direct variants gave no
    // candidate, even if those then fail the reading test below.
    if (candidates.empty()) {
        for (char32_t s : variantTargets(sources, c, "kSimplifiedVariant")) {
            if (s == c) continue;
            for (char32_t t : variantTargets(sources, s, "kTraditionalVariant")) {
                // Going to the simplified form and back can return to the starting character,
                // which must not count as its own replacement.
                if (t != c && big5.isHanzi(t)) candidates.insert(t);
            }
        }
    }
    const std::vector<std::string> own = syllablesOf(sources, c);
    std::set<char32_t> sharing;
    for (char32_t t : candidates) {
        for (const std::string& s : syllablesOf(sources, t)) {
            if (std::find(own.begin(), own.end(), s) != own.end()) sharing.insert(t);
        }
    }
    // Two candidates that share a reading are ambiguous and give nothing. A character without
    // known syllables shares none, so it is never replaced.
    if (sharing.size() != 1) return std::nullopt;
    return *sharing.begin();
}

}  // namespace

std::vector<std::string> syllablesOf(const Sources& sources, char32_t c) {
    std::set<std::string> out;
    for (const RimeDict* dict : {&sources.luna, &sources.terra}) {
        if (const auto it = dict->chars.find(c); it != dict->chars.end()) {
            // The set merges readings that differ only in tone. Each character entry must hold at
            // least one syllable, as the first is read unchecked.
            for (const DictReading& r : it->second) out.insert(withoutTone(r.syllables[0]));
        }
    }
    if (const auto it = sources.unihan.mandarin.find(c); it != sources.unihan.mandarin.end()) {
        for (const std::string& r : it->second) out.insert(withoutTone(r));
    }
    return {out.begin(), out.end()};
}

std::unordered_map<char32_t, std::int64_t> characterUse(const std::vector<EssayWord>& essay) {
    std::unordered_map<char32_t, std::int64_t> use;
    for (const EssayWord& w : essay) {
        // Counts each occurrence: a word of frequency 5 that holds a character twice adds 10 to
        // it.
        for (char32_t c : w.word) use[c] += w.frequency;
    }
    return use;
}

Corpus buildCorpus(const Sources& sources, const Big5Repertoire& big5,
                   const std::vector<EssayWord>& essay,
                   const std::unordered_map<char32_t, std::int64_t>* tieBreak) {
    Corpus corpus;
    std::set<char32_t> outside;
    for (const EssayWord& w : essay) {
        for (char32_t c : w.word) {
            if (!big5.isHanzi(c)) outside.insert(c);
        }
    }
    for (char32_t c : outside) {
        if (auto form = big5Form(sources, big5, c)) corpus.variantOf[c] = *form;
    }

    for (const EssayWord& w : essay) {
        Text word = w.word;
        bool allHanzi = true;
        for (char32_t& c : word) {
            if (const auto it = corpus.variantOf.find(c); it != corpus.variantOf.end()) {
                c = it->second;
            }
            // Counted after the replacement, so a variant's use goes to its Big5 form. Characters
            // of words that are dropped below count as well.
            corpus.charFrequency[c] += w.frequency;
            allHanzi = allHanzi && big5.isHanzi(c);
        }
        // Two spellings can become the same word after merging, and their frequencies add up: 100
        // and 20 make 120.
        if (allHanzi) corpus.words[word] += w.frequency;
    }

    // Starts from the whole repertoire, so hanzi that the word list never uses are ranked too,
    // with frequency 0. The total leaves out characters that are not hanzi of the repertoire.
    corpus.ranking = big5.hanzi();
    for (char32_t c : corpus.ranking) corpus.hanziTotal += corpus.frequency(c);
    auto frequencyClass = [&](char32_t c) {
        const auto it = sources.unihan.frequency.find(c);
        // Characters without a class get 99, which puts them behind those of any lower class.
        return it == sources.unihan.frequency.end() ? 99 : it->second;
    };
    std::stable_sort(corpus.ranking.begin(), corpus.ranking.end(), [&](char32_t a, char32_t b) {
        const auto fa = corpus.frequency(a), fb = corpus.frequency(b);
        if (fa != fb) return fa > fb;
        if (tieBreak) {
            const auto ta = tieBreak->find(a), tb = tieBreak->find(b);
            // A character missing from tieBreak counts as 0, so of two equally used ones, that
            // with 3 uses there goes before one it lacks.
            const std::int64_t va = ta == tieBreak->end() ? 0 : ta->second;
            const std::int64_t vb = tb == tieBreak->end() ? 0 : tb->second;
            if (va != vb) return va > vb;
        }
        if (frequencyClass(a) != frequencyClass(b)) return frequencyClass(a) < frequencyClass(b);
        if (big5.level(a) != big5.level(b)) return big5.level(a) < big5.level(b);
        // No two hanzi share a code, so this last step settles every tie and the order is the same
        // on each run.
        return big5.code(a) < big5.code(b);
    });
    for (std::size_t i = 0; i < corpus.ranking.size(); ++i) {
        // The inverse of the sorted ranking, counted from 0 for the most used character; it has to
        // be filled after the sort.
        corpus.rank[corpus.ranking[i]] = int(i);
    }
    return corpus;
}

}  // namespace tablegen
