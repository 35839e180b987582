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
    // level 1 before level 2, then Big5 code.
    std::vector<char32_t> ranking;
    std::unordered_map<char32_t, int> rank;  // position in ranking

    std::int64_t frequency(char32_t c) const {
        const auto it = charFrequency.find(c);
        return it == charFrequency.end() ? 0 : it->second;
    }
};

// Known toneless syllables of a character, from both dictionaries and the Han database.
std::vector<std::string> syllablesOf(const Sources& sources, char32_t c);

Corpus buildCorpus(const Sources& sources, const Big5Repertoire& big5);

}  // namespace tablegen
