#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "big5_repertoire.h"
#include "sources.h"

namespace tablegen {

// The essay word list with variant forms merged into their Big5 forms, and what follows from
// it: how often each character is used and the order of the Big5 hanzi by use.
struct Corpus {
    // A character outside Big5 -> the Big5 hanzi it is a variant form of (爲 -> 為).
    std::map<char32_t, char32_t> variantOf;
    // Running-text frequency of each character: the sum of the frequencies of the words that
    // hold it, once for each time it occurs in them.
    std::unordered_map<char32_t, std::int64_t> charFrequency;
    std::int64_t hanziTotal = 0;  // frequency of all Big5 hanzi together
    // Words whose characters are all Big5 hanzi, after merging, with their frequencies.
    std::map<Text, std::int64_t> words;
    // Every Big5 hanzi, most used first; ties by the Han database's frequency class, then
    // level 1 before level 2 (before the Hong Kong supplement), then Big5 code.
    std::vector<char32_t> ranking;
    std::unordered_map<char32_t, int> rank;  // position in ranking

    std::int64_t frequency(char32_t c) const {
        const auto it = charFrequency.find(c);
        return it == charFrequency.end() ? 0 : it->second;
    }
};

// Known toneless syllables of a character, from both dictionaries and the Han database.
std::vector<std::string> syllablesOf(const Sources& sources, char32_t c);

// The corpus of the given word list. Characters used equally often are ranked by tieBreak (the
// use of each character elsewhere, e.g. in written text) when given, then as above.
Corpus buildCorpus(const Sources& sources, const Big5Repertoire& big5,
                   const std::vector<EssayWord>& essay,
                   const std::unordered_map<char32_t, std::int64_t>* tieBreak = nullptr);

// How often each character is used in the word list, without merging variants.
std::unordered_map<char32_t, std::int64_t> characterUse(const std::vector<EssayWord>& essay);

}  // namespace tablegen
