#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "big5_repertoire.h"
#include "layout.h"
#include "sources.h"

namespace tablegen {

inline constexpr int kKeys = 121;
inline constexpr int kMaxTitleWidth = 30;  // half-width units the title label shows
inline constexpr int kMaxHintWidth = 30;

// The three tables of one board, by key position 0-120.
struct BoardText {
    std::array<Text, kKeys> titles;
    std::array<Text, kKeys> cells;
    std::array<Text, kKeys> captions;
};

// Everything the sixteen files hold, before encoding.
struct TableSet {
    std::array<BoardText, 4> boards;  // pinyin I, pinyin II, radical I, radical II
    Text symbolPage;
    Text greeting;
    std::vector<Text> phrases;
    std::vector<Text> hints;
    bool utf8 = false;  // written in UTF-8 (the Hong Kong set holds characters Big5 lacks)
};

// The alphabet the phonetic boards (a*.txt, b*.txt) are ordered and captioned by. Jyutping
// makes the Cantonese set: Cantonese readings, Hong Kong's characters and words, in UTF-8.
enum class Captions { Pinyin, Zhuyin, Jyutping };

// How much of the corpus's running text a set of boards covers.
struct Coverage {
    double level1 = 0;      // the level I boards
    double phonetic12 = 0;  // phonetic I + II
    double all = 0;         // any board
};
// The hanzi of another set's boards (phonetic I, II, radical I, II), to measure on this corpus.
using BoardHanzi = std::array<std::vector<char32_t>, 4>;

struct GeneratorOptions {
    Captions captions = Captions::Pinyin;
    std::optional<BoardHanzi> compareWith;
    PackPolicy policy;
    std::int64_t phraseMinFrequency = 50;  // essay frequency a phrase needs
    int phrasesPerHead = 41;               // what the grid can offer after a head
};

// The figures of a generated set.
struct Stats {
    int big5Hanzi = 0;
    int placed = 0;  // distinct hanzi on any board
    std::array<int, 4> perBoard{};
    double coverageLevel1 = 0;     // share of running text, level I boards
    double coveragePinyin12 = 0;   // pinyin I + II
    double coverageRadical12 = 0;  // radical I + II
    double coverageAll = 0;        // any board
    double coverageAllOfHan = 0;   // any board, of all Han characters in the essay
    int variantsMerged = 0;
    int phraseLines = 0;
    int phraseHeads = 0;
    int hintLines = 0;
    std::vector<std::string> bandNotes;  // what each colour band holds
    std::string corpusName;              // the word list that ranks characters and phrases
    int dictionaryPhrases = 0;           // phrases from the dictionary that the list lacks
    std::optional<Coverage> compared;    // of the set given as compareWith
};

TableSet generate(const Sources& sources, const Big5Repertoire& big5,
                  const GeneratorOptions& options, Stats& stats);

}  // namespace tablegen
