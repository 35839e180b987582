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
    // Numbered pinyin (or Jyutping), most common first, at most three: what its hint shows. The
    // first one's syllable is where the phonetic boards put the character.
    std::vector<std::string> readings;
    // For each reading, a short word that shows it ("進行" for xing2 of 行); empty if none.
    std::vector<Text> examples;
};

// Readings of every Big5 hanzi that the dictionaries know: Mandarin ones, or with `cantonese`
// the Jyutping ones.
std::unordered_map<char32_t, CharReadings> chooseReadings(const Sources& sources,
                                                          const Big5Repertoire& big5,
                                                          const Corpus& corpus,
                                                          bool cantonese = false);

// Display width in half-width units: ASCII 1, anything else 2.
int displayWidth(const Text& text);

// The hint text of a character: each reading in zhuyin (Jyutping readings as they are spelt,
// "hang4") followed by its example word, separated by spaces, kept within maxWidth half-width
// units by leaving out the later examples first, then the later readings.
Text hintText(const CharReadings& readings, int maxWidth, bool cantonese = false);

}  // namespace tablegen
