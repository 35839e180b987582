#pragma once

#include <string>

#include "sources.h"

namespace tablegen {

// Numbered pinyin: "xing2", light tone 5, "v" for ü.
std::string withoutTone(const std::string& numbered);
int toneOf(const std::string& numbered);  // 1-5; 5 when the syllable has no number

// The reading in zhuyin with its tone mark: ㄒㄧㄥˊ, a light tone as a leading ˙. Empty when the
// syllable has no zhuyin spelling.
Text zhuyin(const std::string& numbered);

// A syllable shortened to at most `limit` letters for a key caption: a final ng becomes N, then
// initials zh, ch, sh become Z, C, S, then the rest is cut ("zhang" -> "zhaN",
// "zhuang" -> "ZuaN").
std::string shortSyllable(const std::string& syllable, std::size_t limit);

}  // namespace tablegen
