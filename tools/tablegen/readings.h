#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "big5_repertoire.h"
#include "corpus.h"
#include "sources.h"

namespace tablegen {

// How a character is read, as far as the tables need it.
struct CharReadings {
    // Numbered pinyin, most common first, at most three: what its hint shows. The first one's
    // syllable is where the pinyin boards put the character.
    std::vector<std::string> readings;
    // For each reading, a short word that shows it ("進行" for xing2 of 行); empty if none.
    std::vector<Text> examples;
};

// Readings of every Big5 hanzi that the dictionaries know.
std::unordered_map<char32_t, CharReadings> chooseReadings(const Sources& sources,
                                                          const Big5Repertoire& big5,
                                                          const Corpus& corpus);

// Display width in half-width units: ASCII 1, anything else 2.
int displayWidth(const Text& text);

// The hint text of a character: each reading in zhuyin followed by its example word, separated
// by spaces, kept within maxWidth half-width units by leaving out the later examples first,
// then the later readings.
Text hintText(const CharReadings& readings, int maxWidth);

}  // namespace tablegen
