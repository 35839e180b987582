/*
 * Turns a numbered syllable such as "xing2" into zhuyin with its tone mark, and shortens syllables
 * for key captions. For zhuyin the number is stripped, the bare letters are looked up in three
 * constant tables, and the mark is then chosen from the number in the original input. A spelling
 * that the tables do not yield comes out as empty text, not as an error. No state is kept between
 * calls, so they can come in any order.
 */
#include "pinyin.h"

#include <array>
#include <utility>

namespace tablegen {
namespace {

struct Spelling {
    const char* pinyin;
    const char32_t* zhuyin;
};

// Initials, the longer first so that "zh" is found before "z".
constexpr std::array<Spelling, 21> kInitials = {{
    {"zh", U"ㄓ"}, {"ch", U"ㄔ"}, {"sh", U"ㄕ"}, {"b", U"ㄅ"}, {"p", U"ㄆ"}, {"m", U"ㄇ"},
    {"f", U"ㄈ"},  {"d", U"ㄉ"},  {"t", U"ㄊ"},  {"n", U"ㄋ"}, {"l", U"ㄌ"}, {"g", U"ㄍ"},
    {"k", U"ㄎ"},  {"h", U"ㄏ"},  {"j", U"ㄐ"},  {"q", U"ㄑ"}, {"x", U"ㄒ"}, {"r", U"ㄖ"},
    {"z", U"ㄗ"},  {"c", U"ㄘ"},  {"s", U"ㄙ"},
}};

// Finals after an initial; after j, q and x a written "u" is ü.
constexpr std::array<Spelling, 38> kFinals = {{
    {"a", U"ㄚ"},      {"o", U"ㄛ"},     {"e", U"ㄜ"},    {"eh", U"ㄝ"},     {"ai", U"ㄞ"},
    {"ei", U"ㄟ"},     {"ao", U"ㄠ"},    {"ou", U"ㄡ"},   {"an", U"ㄢ"},     {"en", U"ㄣ"},
    {"ang", U"ㄤ"},    {"eng", U"ㄥ"},   {"er", U"ㄦ"},   {"ong", U"ㄨㄥ"},  {"i", U"ㄧ"},
    {"ia", U"ㄧㄚ"},   {"io", U"ㄧㄛ"},  {"ie", U"ㄧㄝ"}, {"iai", U"ㄧㄞ"},  {"iao", U"ㄧㄠ"},
    {"iu", U"ㄧㄡ"},   {"ian", U"ㄧㄢ"}, {"in", U"ㄧㄣ"}, {"iang", U"ㄧㄤ"}, {"ing", U"ㄧㄥ"},
    {"iong", U"ㄩㄥ"}, {"u", U"ㄨ"},     {"ua", U"ㄨㄚ"}, {"uo", U"ㄨㄛ"},   {"uai", U"ㄨㄞ"},
    {"ui", U"ㄨㄟ"},   {"uan", U"ㄨㄢ"}, {"un", U"ㄨㄣ"}, {"uang", U"ㄨㄤ"}, {"v", U"ㄩ"},
    {"ve", U"ㄩㄝ"},   {"van", U"ㄩㄢ"}, {"vn", U"ㄩㄣ"},
}};

// Whole syllables that do not follow the initial + final rule.
constexpr std::array<Spelling, 42> kWhole = {{
    {"zhi", U"ㄓ"},     {"chi", U"ㄔ"},     {"shi", U"ㄕ"},    {"ri", U"ㄖ"},    {"zi", U"ㄗ"},
    {"ci", U"ㄘ"},      {"si", U"ㄙ"},      {"yi", U"ㄧ"},     {"ya", U"ㄧㄚ"},  {"yo", U"ㄧㄛ"},
    {"ye", U"ㄧㄝ"},    {"yai", U"ㄧㄞ"},   {"yao", U"ㄧㄠ"},  {"you", U"ㄧㄡ"}, {"yan", U"ㄧㄢ"},
    {"yin", U"ㄧㄣ"},   {"yang", U"ㄧㄤ"},  {"ying", U"ㄧㄥ"}, {"yu", U"ㄩ"},    {"yue", U"ㄩㄝ"},
    {"yuan", U"ㄩㄢ"},  {"yun", U"ㄩㄣ"},   {"yong", U"ㄩㄥ"}, {"wu", U"ㄨ"},    {"wa", U"ㄨㄚ"},
    {"wo", U"ㄨㄛ"},    {"wai", U"ㄨㄞ"},   {"wei", U"ㄨㄟ"},  {"wan", U"ㄨㄢ"}, {"wen", U"ㄨㄣ"},
    {"wang", U"ㄨㄤ"},  {"weng", U"ㄨㄥ"},  {"r", U"ㄦ"},      {"m", U"ㄇ"},     {"n", U"ㄋ"},
    {"hm", U"ㄏㄇ"},    {"ju", U"ㄐㄩ"},    {"qu", U"ㄑㄩ"},   {"xu", U"ㄒㄩ"},  {"jue", U"ㄐㄩㄝ"},
    {"que", U"ㄑㄩㄝ"}, {"xue", U"ㄒㄩㄝ"},
}};

// Exact match by linear scan, null when the key is absent. The result points to a string literal,
// so it stays valid after the call.
const char32_t* find(const auto& table, const std::string& key) {
    for (const Spelling& s : table) {
        if (key == s.pinyin) return s.zhuyin;
    }
    return nullptr;
}

Text spell(const std::string& syllable) {
    // Whole syllables must be tried first: split by the rule below, "zhi" would be zh + i and give
    // ㄓㄧ instead of ㄓ.
    if (const char32_t* z = find(kWhole, syllable)) return z;
    // Zero-initial syllables are finals on their own.
    if (const char32_t* z = find(kFinals, syllable);
        z && std::string("aoe").find(syllable[0]) != std::string::npos) {
        // The first-letter test turns away finals such as "ia" or "uan", which are in the table
        // only for use after an initial.
        return z;
    }
    for (const Spelling& initial : kInitials) {
        const std::string i = initial.pinyin;
        if (!syllable.starts_with(i) || syllable.size() == i.size()) continue;
        std::string final = syllable.substr(i.size());
        const bool palatal = i == "j" || i == "q" || i == "x";
        // "juan" leaves "uan", which becomes "van" and gives ㄐㄩㄢ; without this step it would give
        // ㄐㄨㄢ.
        if (palatal && final.starts_with('u')) final[0] = 'v';
        if (const char32_t* z = find(kFinals, final)) return Text(initial.zhuyin) + z;
        // The first initial that matches settles the result: when "zh" fits but its final is
        // unknown, the syllable is not tried again with "z".
        return {};
    }
    return {};
}

}  // namespace

// Strips every trailing digit, not just 1-5, because Jyutping readings pass through here too:
// "hang6" -> "hang".
std::string withoutTone(const std::string& numbered) {
    std::string s = numbered;
    while (!s.empty() && s.back() >= '0' && s.back() <= '9') s.pop_back();
    return s;
}

int toneOf(const std::string& numbered) {
    if (numbered.empty()) return 5;
    const char last = numbered.back();
    // A last character outside 1-5, digit or letter, counts as the light tone.
    return last >= '1' && last <= '5' ? last - '0' : 5;
}

Text zhuyin(const std::string& numbered) {
    Text z = spell(withoutTone(numbered));
    // Has to come before the marks: a light tone would otherwise turn an unknown spelling into a
    // lone ˙, and callers that test for empty text would take it for a reading.
    if (z.empty()) return z;
    switch (toneOf(numbered)) {
        case 2:
            return z + U"ˊ";
        case 3:
            return z + U"ˇ";
        case 4:
            return z + U"ˋ";
        case 5:
            return U"˙" + z;
        // Tone 1 is written without a mark.
        default:
            return z;
    }
}

// Each step runs only while the text is still too long, so a short syllable keeps its plain
// letters. With limit 3, "shuang" becomes "shuaN", then "SuaN", and the final cut leaves "Sua".
std::string shortSyllable(const std::string& syllable, std::size_t limit) {
    std::string s = syllable;
    if (s.size() > limit && s.ends_with("ng")) s.replace(s.size() - 2, 2, "N");
    if (s.size() > limit) {
        for (auto [from, to] : {std::pair{"zh", "Z"}, {"ch", "C"}, {"sh", "S"}}) {
            if (s.starts_with(from)) {
                s.replace(0, 2, to);
                break;
            }
        }
    }
    if (s.size() > limit) s.resize(limit);
    return s;
}

}  // namespace tablegen
