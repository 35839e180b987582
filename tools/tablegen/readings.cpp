#include "readings.h"

#include <algorithm>
#include <map>

#include "pinyin.h"

namespace tablegen {
namespace {

constexpr int kMaxReadings = 3;

// A reading of one character with the evidence for it.
struct Candidate {
    std::string reading;     // numbered
    double weight = 0;       // share of use in percent, from the dictionaries
    double phraseUse = 0;    // essay frequency of dictionary words that read the character so
    double tonePercent = 0;  // the tone dictionary's own weight
};

// The dictionaries' word entries under the spelling the corpus uses (they write 爲, the corpus
// 為), leaving out readings weighted 0%.
using PhraseIndex = std::unordered_map<Text, std::vector<const DictReading*>>;
struct Phrases {
    PhraseIndex toned;     // terra
    PhraseIndex toneless;  // luna
};

PhraseIndex indexPhrases(const RimeDict& dict, const Corpus& corpus) {
    PhraseIndex index;
    // Visit the entries in a fixed order so that equal spellings merge the same way each run.
    std::map<Text, const std::vector<DictReading>*> ordered;
    for (const auto& [text, readings] : dict.phrases) ordered[text] = &readings;
    for (const auto& [text, readings] : ordered) {
        Text word = text;
        for (char32_t& c : word) {
            if (const auto it = corpus.variantOf.find(c); it != corpus.variantOf.end())
                c = it->second;
        }
        for (const DictReading& r : *readings) {
            if (!r.percent || *r.percent > 0) index[word].push_back(&r);
        }
    }
    return index;
}

// Essay-weighted use of each toned reading inside dictionary words: for each word of the
// essay that the tone dictionary lists, its frequency goes to the reading of each of its
// characters (split evenly among the word's listed readings).
std::unordered_map<char32_t, std::map<std::string, double>> phraseEvidence(const Phrases& phrases,
                                                                           const Corpus& corpus) {
    std::unordered_map<char32_t, std::map<std::string, double>> evidence;
    for (const auto& [word, frequency] : corpus.words) {
        if (word.size() < 2) continue;
        const auto it = phrases.toned.find(word);
        if (it == phrases.toned.end()) continue;
        const std::vector<const DictReading*>& used = it->second;
        for (const DictReading* r : used) {
            for (std::size_t i = 0; i < word.size(); ++i) {
                evidence[word[i]][r->syllables[i]] += double(frequency) / double(used.size());
            }
        }
    }
    return evidence;
}

// The character's toned readings, most common first, at most three.
std::vector<std::string> orderReadings(const Sources& sources, char32_t c,
                                       const std::map<std::string, double>& evidence) {
    std::vector<Candidate> candidates;
    if (const auto it = sources.terra.chars.find(c); it != sources.terra.chars.end()) {
        for (const DictReading& r : it->second) {
            const std::string& s = r.syllables[0];
            if (std::none_of(candidates.begin(), candidates.end(),
                             [&](const Candidate& k) { return k.reading == s; })) {
                candidates.push_back({s, r.percent.value_or(100.0), 0, r.percent.value_or(100.0)});
            }
        }
    }
    if (candidates.empty()) {
        // Not in the tone dictionary: the Han database's reading; its last value is the
        // Taiwanese one when it gives two.
        const auto it = sources.unihan.mandarin.find(c);
        if (it == sources.unihan.mandarin.end() || it->second.empty()) return {};
        return {it->second.back()};
    }
    // 一 and 不 change their tone before other syllables; the tone dictionary lists those
    // changed tones as readings, but they are not readings of their own.
    if (c == U'一' || c == U'不') {
        std::erase_if(candidates, [](const Candidate& k) {
            return k.reading == "yi2" || k.reading == "yi4" || k.reading == "bu2";
        });
    }
    // Share of each syllable without tone: the toneless dictionary's percentages where it has
    // the character (no percentage means the entry carries the full weight), else the tone
    // dictionary's; within a syllable, the tones share it by the tone dictionary's weights.
    std::map<std::string, double> syllableShare;
    const auto luna = sources.luna.chars.find(c);
    const bool hasLuna = luna != sources.luna.chars.end();
    std::map<std::string, double> toneSum;
    for (const Candidate& k : candidates) {
        const std::string s = withoutTone(k.reading);
        toneSum[s] += k.weight;
        if (!hasLuna) syllableShare[s] = std::max(syllableShare[s], k.weight);
    }
    if (hasLuna) {
        for (const DictReading& r : luna->second) {
            const std::string& s = r.syllables[0];
            syllableShare[s] = std::max(syllableShare[s], r.percent.value_or(100.0));
        }
    }
    std::map<std::string, int> tonesOfSyllable;
    for (const Candidate& k : candidates) ++tonesOfSyllable[withoutTone(k.reading)];
    for (Candidate& k : candidates) {
        const std::string s = withoutTone(k.reading);
        const double share = syllableShare.contains(s) ? syllableShare[s] : 0.0;
        k.weight = toneSum[s] > 0 ? share * k.weight / toneSum[s] : share / tonesOfSyllable[s];
        if (const auto e = evidence.find(k.reading); e != evidence.end()) k.phraseUse = e->second;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         if (a.weight != b.weight) return a.weight > b.weight;
                         if (a.phraseUse != b.phraseUse) return a.phraseUse > b.phraseUse;
                         return a.reading < b.reading;
                     });
    // The toneless dictionary's shares come from its own texts. Where they are not decisive
    // (under 80%) and both the tone dictionary and the essay's words prefer another syllable,
    // that syllable leads (乾 gan, 咳 ke, 茄 qie).
    auto bySyllable = [&](const std::string& s, auto field) {
        double best = 0, sum = 0;
        for (const Candidate& k : candidates) {
            if (withoutTone(k.reading) != s) continue;
            best = std::max(best, k.*field);
            sum += k.*field;
        }
        return std::pair{best, sum};
    };
    const std::string lead = withoutTone(candidates.front().reading);
    if (syllableShare[lead] < 80.0) {
        const double leadTone = bySyllable(lead, &Candidate::tonePercent).first;
        const double leadUse = bySyllable(lead, &Candidate::phraseUse).second;
        std::string better;
        double betterTone = leadTone;
        for (const Candidate& k : candidates) {
            const std::string s = withoutTone(k.reading);
            const double tone = bySyllable(s, &Candidate::tonePercent).first;
            if (tone > betterTone && bySyllable(s, &Candidate::phraseUse).second > leadUse) {
                better = s;
                betterTone = tone;
            }
        }
        if (!better.empty()) {
            std::stable_partition(candidates.begin(), candidates.end(), [&](const Candidate& k) {
                return withoutTone(k.reading) == better;
            });
        }
    }
    // A later reading is kept when it has at least 1% of the use, or when dictionary words
    // that use it make up a tenth of the character's word evidence (了 in 了解).
    double evidenceTotal = 0;
    for (const Candidate& k : candidates) evidenceTotal += k.phraseUse;
    std::vector<std::string> out;
    for (const Candidate& k : candidates) {
        if (int(out.size()) == kMaxReadings) break;
        const bool strong =
            k.weight >= 1.0 || (evidenceTotal > 0 && k.phraseUse >= 0.1 * evidenceTotal);
        if (out.empty() || (strong && !zhuyin(k.reading).empty())) out.push_back(k.reading);
    }
    return out;
}

// A syllable in Jyutping: lower-case letters and a tone number 1-6 ("hang4").
bool isJyutping(const std::string& s) {
    if (s.size() < 2 || s.back() < '1' || s.back() > '6') return false;
    return std::all_of(s.begin(), s.end() - 1, [](char x) { return x >= 'a' && x <= 'z'; });
}

// The character's Jyutping readings, most common first, at most three: by the dictionary's
// share (an entry without one carries the full weight; rare readings are marked 0-5%), then by
// how often the essay's words that the dictionary reads so are used. A later reading is kept
// when its share is at least 1% or such words make up a tenth of the character's evidence.
std::vector<std::string> orderJyutping(const Sources& sources, char32_t c,
                                       const std::map<std::string, double>& evidence) {
    const auto it = sources.jyutping.chars.find(c);
    if (it == sources.jyutping.chars.end()) return {};
    std::vector<Candidate> candidates;
    for (const DictReading& r : it->second) {
        const std::string& s = r.syllables[0];
        const double weight = r.percent.value_or(100.0);
        const auto known = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const Candidate& k) { return k.reading == s; });
        if (known != candidates.end()) {
            known->weight = std::max(known->weight, weight);
            continue;
        }
        const auto e = evidence.find(s);
        candidates.push_back({s, weight, e == evidence.end() ? 0.0 : e->second, weight});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         if (a.weight != b.weight) return a.weight > b.weight;
                         if (a.phraseUse != b.phraseUse) return a.phraseUse > b.phraseUse;
                         return a.reading < b.reading;
                     });
    double evidenceTotal = 0;
    for (const Candidate& k : candidates) evidenceTotal += k.phraseUse;
    std::vector<std::string> out;
    for (const Candidate& k : candidates) {
        if (int(out.size()) == kMaxReadings) break;
        const bool strong =
            k.weight >= 1.0 || (evidenceTotal > 0 && k.phraseUse >= 0.1 * evidenceTotal);
        if (isJyutping(k.reading) && (out.empty() || strong)) out.push_back(k.reading);
    }
    return out;
}

// Whether the dictionaries say the character at position i of the word is read `reading`:
// yes when every listing of the word reads it so (the toneless one settles the tone only when
// no other reading of the character has the same syllable), no when a listing reads it
// otherwise, unknown when no dictionary lists the word.
enum class Verdict { Yes, No, Unknown };

Verdict readingInWord(const Phrases& phrases, const Text& word, std::size_t i,
                      const std::string& reading, const std::vector<std::string>& readings) {
    const std::string s = withoutTone(reading);
    bool listed = false;
    bool toneKnown = false;
    if (const auto it = phrases.toned.find(word); it != phrases.toned.end()) {
        for (const DictReading* r : it->second) {
            if (r->syllables[i] != reading) return Verdict::No;
        }
        listed = toneKnown = true;
    }
    if (const auto it = phrases.toneless.find(word); it != phrases.toneless.end()) {
        for (const DictReading* r : it->second) {
            if (withoutTone(r->syllables[i]) != s) return Verdict::No;
        }
        listed = true;
    }
    if (!listed) return Verdict::Unknown;
    const auto sameSyllable = std::count_if(readings.begin(), readings.end(),
                                            [&](const auto& r) { return withoutTone(r) == s; });
    return toneKnown || sameSyllable == 1 ? Verdict::Yes : Verdict::Unknown;
}

// Example words for each reading: the most frequent essay word of two characters (else three)
// that holds the character once and that a dictionary reads so. A word that no dictionary
// lists serves only the first reading, and only when no other reading shares its syllable.
std::vector<Text> chooseExamples(const Phrases& phrases, char32_t c,
                                 const std::vector<std::string>& readings,
                                 const std::vector<std::pair<std::int64_t, const Text*>>& words) {
    std::vector<Text> examples(readings.size());
    for (std::size_t r = 0; r < readings.size(); ++r) {
        const std::string s = withoutTone(readings[r]);
        const bool unlistedOk =
            r == 0 && std::count_if(readings.begin(), readings.end(),
                                    [&](const auto& x) { return withoutTone(x) == s; }) == 1;
        for (std::size_t length : {std::size_t(2), std::size_t(3)}) {
            for (const auto& [frequency, word] : words) {
                if (word->size() != length) continue;
                const auto pos = word->find(c);
                const Verdict v = readingInWord(phrases, *word, pos, readings[r], readings);
                const bool taken =
                    std::find(examples.begin(), examples.end(), *word) != examples.end();
                if (!taken && (v == Verdict::Yes || (v == Verdict::Unknown && unlistedOk))) {
                    examples[r] = *word;
                    break;
                }
            }
            if (!examples[r].empty()) break;
        }
    }
    return examples;
}

}  // namespace

std::unordered_map<char32_t, CharReadings> chooseReadings(const Sources& sources,
                                                          const Big5Repertoire& big5,
                                                          const Corpus& corpus, bool cantonese) {
    const Phrases phrases = cantonese ? Phrases{indexPhrases(sources.jyutping, corpus), {}}
                                      : Phrases{indexPhrases(sources.terra, corpus),
                                                indexPhrases(sources.luna, corpus)};
    const auto evidence = phraseEvidence(phrases, corpus);
    // Candidate example words of each character, most frequent first (ties in word order).
    std::unordered_map<char32_t, std::vector<std::pair<std::int64_t, const Text*>>> wordsOf;
    for (const auto& [word, frequency] : corpus.words) {
        if (word.size() < 2 || word.size() > 3) continue;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word.find(word[i]) != i || word.find(word[i], i + 1) != Text::npos) continue;
            wordsOf[word[i]].push_back({frequency, &word});
        }
    }
    for (auto& [c, list] : wordsOf) {
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
    }
    static const std::map<std::string, double> kNoEvidence;
    static const std::vector<std::pair<std::int64_t, const Text*>> kNoWords;
    std::unordered_map<char32_t, CharReadings> out;
    for (char32_t c : big5.hanzi()) {
        const auto e = evidence.find(c);
        CharReadings r;
        const auto& used = e == evidence.end() ? kNoEvidence : e->second;
        r.readings = cantonese ? orderJyutping(sources, c, used) : orderReadings(sources, c, used);
        if (r.readings.empty()) continue;
        const auto w = wordsOf.find(c);
        r.examples =
            chooseExamples(phrases, c, r.readings, w == wordsOf.end() ? kNoWords : w->second);
        out[c] = std::move(r);
    }
    return out;
}

int displayWidth(const Text& text) {
    int width = 0;
    for (char32_t c : text) width += c < 0x80 ? 1 : 2;
    return width;
}

Text hintText(const CharReadings& readings, int maxWidth, bool cantonese) {
    struct Part {
        Text reading;
        Text example;
    };
    std::vector<Part> parts;
    for (std::size_t i = 0; i < readings.readings.size(); ++i) {
        Text z = cantonese ? Text() : zhuyin(readings.readings[i]);
        if (z.empty()) {
            const std::string& p = readings.readings[i];
            z.assign(p.begin(), p.end());
        }
        parts.push_back({z, i < readings.examples.size() ? readings.examples[i] : Text()});
    }
    auto join = [&] {
        Text t;
        for (const Part& p : parts) {
            if (!t.empty()) t += U' ';
            t += p.reading + p.example;
        }
        return t;
    };
    while (displayWidth(join()) > maxWidth) {
        auto later = std::find_if(parts.rbegin(), parts.rend() - 1,
                                  [](const Part& p) { return !p.example.empty(); });
        if (later != parts.rend() - 1) {
            later->example.clear();
        } else if (parts.size() > 1) {
            parts.pop_back();
        } else if (!parts[0].example.empty()) {
            parts[0].example.clear();
        } else {
            break;
        }
    }
    return join();
}

}  // namespace tablegen
