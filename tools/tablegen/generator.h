#pragma once

#include <array>
#include <cstdint>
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
};

// The alphabet the phonetic boards (a*.txt, b*.txt) are ordered and captioned by.
enum class Captions { Pinyin, Zhuyin };

struct GeneratorOptions {
    Captions captions = Captions::Pinyin;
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
};

TableSet generate(const Sources& sources, const Big5Repertoire& big5,
                  const GeneratorOptions& options, Stats& stats);

}  // namespace tablegen
