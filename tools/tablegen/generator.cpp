#include "generator.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "corpus.h"
#include "pinyin.h"
#include "readings.h"
#include "symbols.h"

namespace tablegen {
namespace {

enum Board { PinyinI = 0, PinyinII = 1, RadicalI = 2, RadicalII = 3 };

// Key positions of a run of keys, first and last included, leaving out the listed ones.
std::vector<int> keyRange(int first, int last, std::initializer_list<int> skip = {}) {
    std::vector<int> keys;
    for (int k = first; k <= last; ++k) {
        if (std::find(skip.begin(), skip.end(), k) == skip.end()) keys.push_back(k);
    }
    return keys;
}

// The character keys of each colour band. The bands are fixed by the keyboard; the symbol keys
// inside them hold symbol groups, and key 60 of pinyin I the most used characters.
const std::vector<std::vector<int>>& bandKeys(Board board) {
    static const std::array<std::vector<std::vector<int>>, 4> kBands = {{
        {keyRange(0, 2), keyRange(6, 31), keyRange(32, 48),
         keyRange(49, 78, {59, 60, 61, 62, 63, 64}), keyRange(79, 103), keyRange(104, 116)},
        {keyRange(6, 21), keyRange(22, 43), keyRange(44, 60), keyRange(61, 82), keyRange(83, 99),
         keyRange(100, 109), keyRange(110, 120)},
        {keyRange(0, 58), keyRange(63, 120)},
        {keyRange(0, 54), keyRange(66, 111), keyRange(112, 120)},
    }};
    return kBands[board];
}

std::vector<int> capacities(Board board) {
    std::vector<int> out;
    for (const auto& keys : bandKeys(board)) out.push_back(int(keys.size()));
    return out;
}

constexpr int kTopKey = 60;  // pinyin I: the most used characters, where the pointer returns

// Symbol groups of each board's symbol keys; the ampersand keys hold the ASCII group.
struct SymbolKey {
    int key;
    std::optional<Symbols> group;  // none: the ASCII group
    int ampersandCell = 0;
};
const std::vector<SymbolKey>& symbolKeys(Board board) {
    using S = Symbols;
    static const std::array<std::vector<SymbolKey>, 4> kKeys = {{
        // Keys 3-5, 119 and 120 let a symbol be typed twice (…… ——, 00); key 59 sits just
        // above key 60, where the pointer returns, so punctuation is on both.
        {{3, S::Punctuation},
         {4, S::Numbers},
         {5, S::LowerLatin},
         {59, S::Punctuation},
         {61, {}, 13},
         {62, S::Brackets},
         {63, S::Math},
         {64, S::Units},
         {117, S::Zhuyin},
         {118, S::Greek},
         {119, S::UpperLatin},
         {120, S::Shapes}},
        {{0, S::Punctuation},
         {1, S::Brackets},
         {2, S::Numbers},
         {3, S::Math},
         {4, S::Shapes},
         {5, {}, 41}},
        {{59, S::Brackets}, {60, S::Punctuation}, {61, {}, 40}, {62, S::Numbers}},
        {{55, S::Punctuation},
         {56, S::Brackets},
         {57, S::Numbers},
         {58, S::Math},
         {59, S::Units},
         {60, {}, 40},
         {61, S::Shapes},
         {62, S::Lines},
         {63, S::Zhuyin},
         {64, S::LowerLatin},
         {65, S::UpperLatin}},
    }};
    return kKeys[board];
}

// Pinyin boards are cut by the first letter of the syllable; syllables that begin with a
// vowel (a, e, o) come first, as one unit.
constexpr char kConsonants[] = "bcdfghjklmnpqrstwxyz";
constexpr int kLetterUnits = 21;

int letterUnit(const std::string& syllable) {
    if (syllable.empty()) return -1;
    if (syllable[0] == 'a' || syllable[0] == 'e' || syllable[0] == 'o') return 0;
    const char* p = std::strchr(kConsonants, syllable[0]);
    return p ? int(p - kConsonants) + 1 : -1;
}

std::string letterUnitName(int unit) {
    return unit == 0 ? "a e o" : std::string(1, kConsonants[unit - 1]);
}

// Jyutping boards are cut by the first letter too: the syllables without an initial (aa, o,
// uk ...) first, as one unit, then the 16 letters that begin the initials (gw, kw and ng go
// with g, k and n). The syllabic m and ng go with m and n.
constexpr char kJyutpingConsonants[] = "bcdfghjklmnpstwz";
constexpr int kJyutpingUnits = 17;

int jyutpingUnit(const std::string& syllable) {
    if (syllable.empty()) return -1;
    if (std::strchr("aeiou", syllable[0])) return 0;
    const char* p = std::strchr(kJyutpingConsonants, syllable[0]);
    return p ? int(p - kJyutpingConsonants) + 1 : -1;
}

std::string jyutpingUnitName(int unit) {
    return unit == 0 ? "a e i o u" : std::string(1, kJyutpingConsonants[unit - 1]);
}

// Zhuyin boards are cut by the first letter of the syllable in zhuyin order: the 21 initials
// ㄅ to ㄙ, then the syllables without an initial: those of a bare final (ㄚ to ㄦ) as one unit,
// then those that begin with ㄧ, ㄨ and ㄩ. Unicode keeps the letters in zhuyin order.
constexpr int kZhuyinUnits = 25;
constexpr int kBareFinals = 21;

int zhuyinUnit(const Text& spelling) {
    if (spelling.empty()) return -1;
    const char32_t c = spelling[0];
    if (c >= U'ㄅ' && c <= U'ㄙ') return int(c - U'ㄅ');
    if (c >= U'ㄚ' && c <= U'ㄦ') return kBareFinals;
    if (c >= U'ㄧ' && c <= U'ㄩ') return kBareFinals + 1 + int(c - U'ㄧ');
    return -1;
}

std::string zhuyinUnitName(int unit) {
    Text name;
    if (unit < kBareFinals) {
        name = Text(1, char32_t(U'ㄅ' + unit));
    } else if (unit == kBareFinals) {
        name = U"ㄚ-ㄦ";
    } else {
        name = Text(1, char32_t(U'ㄧ' + (unit - kBareFinals - 1)));
    }
    return toQString(name).toStdString();
}

// A toneless syllable in zhuyin: "bian" -> ㄅㄧㄢ.
Text zhuyinSyllable(const std::string& syllable) {
    return zhuyin(syllable + "1");
}

// Radicals whose own character Big5 lacks: a look-alike or a member character to show on the
// key, and the radical's common name for the title.
struct RadicalLabel {
    const char32_t* glyph;
    const char32_t* name;
};
const std::map<int, RadicalLabel>& substituteRadicals() {
    static const std::map<int, RadicalLabel> kLabels = {
        {2, {U"｜", U"豎"}},       {3, {U"、", U"點"}},       {4, {U"／", U"撇"}},
        {6, {U"了", U"豎鉤"}},     {8, {U"亡", U"文字頭"}},   {13, {U"冊", U"同字框"}},
        {14, {U"冠", U"禿寶蓋"}},  {15, {U"冰", U"兩點水"}},  {20, {U"包", U"包字頭"}},
        {23, {U"區", U"區字框"}},  {26, {U"印", U"單耳刀"}},  {28, {U"去", U"私字頭"}},
        {34, {U"夆", U"冬字頭"}},  {35, {U"夏", U"夏字底"}},  {40, {U"家", U"寶蓋頭"}},
        {47, {U"川", U"三拐"}},    {52, {U"幼", U"么字旁"}},  {53, {U"廣", U"廣字頭"}},
        {54, {U"建", U"建字底"}},  {58, {U"彙", U"雪字底"}},  {59, {U"形", U"三撇"}},
        {66, {U"收", U"反文旁"}},  {71, {U"既", U"無字旁"}},  {104, {U"病", U"病字旁"}},
        {105, {U"登", U"登字頭"}}, {162, {U"這", U"走之旁"}}, {171, {U"隸", U"隸字旁"}},
        {174, {U"青", U"青字旁"}},
    };
    return kLabels;
}

// Names of radicals that mostly appear in another shape (扌 for 手), for the titles.
const std::map<int, const char32_t*>& radicalShapeNames() {
    static const std::map<int, const char32_t*> kNames = {
        {9, U"單人旁"},   {18, U"立刀旁"},  {31, U"國字框"},  {60, U"雙人旁"},  {61, U"豎心旁"},
        {64, U"提手旁"},  {85, U"三點水"},  {86, U"四點火"},  {94, U"反犬旁"},  {96, U"斜玉旁"},
        {113, U"示字旁"}, {118, U"竹字頭"}, {120, U"絞絲旁"}, {122, U"四字頭"}, {125, U"老字頭"},
        {130, U"肉月旁"}, {140, U"草字頭"}, {145, U"衣字旁"}, {149, U"言字旁"}, {163, U"右耳旁"},
        {167, U"金字旁"}, {170, U"左耳旁"},
    };
    return kNames;
}

Text number(int n) {
    const std::string s = std::to_string(n);
    return Text(s.begin(), s.end());
}

Text ascii(const std::string& s) {
    return Text(s.begin(), s.end());
}

// Everything the layout needs to know about one hanzi.
struct CharInfo {
    char32_t c = 0;
    int rank = 0;
    std::int64_t weight = 0;
    std::string syllable;  // toneless
    int letter = -1;       // first-letter unit in the alphabet of the phonetic boards
    int syllableGroup = -1;
    int radical = 0;
    int residual = 0;
};

class Generator {
  public:
    Generator(const Sources& sources, const Big5Repertoire& big5, const GeneratorOptions& options,
              Stats& stats)
        : sources_(sources), big5_(big5), options_(options), stats_(stats) {}

    TableSet run();

  private:
    void collectCharacters();
    void chooseLevels();
    void buildPinyinBoard(Board board, const std::vector<int>& members,
                          const std::vector<int>& cuts);
    void buildRadicalBoard(Board board, const std::vector<int>& members,
                           const std::vector<int>& cuts);
    void placeSymbols(Board board);
    void buildPhrases();
    void buildHints();
    void computeStats();
    bool byZhuyin() const { return options_.captions == Captions::Zhuyin; }
    bool byJyutping() const { return options_.captions == Captions::Jyutping; }
    int letterUnits() const {
        return byZhuyin() ? kZhuyinUnits : byJyutping() ? kJyutpingUnits : kLetterUnits;
    }
    std::vector<KeyPlan> tidiestPacking(const std::vector<int>& sizes, int keys) const;
    Text radicalGlyph(int radical) const;
    Text radicalTitleLabel(int radical) const;

    const Sources& sources_;
    const Big5Repertoire& big5_;
    const GeneratorOptions& options_;
    Stats& stats_;

    Corpus corpus_;
    std::unordered_map<char32_t, CharReadings> readings_;
    std::vector<CharInfo> chars_;                   // candidates, most used first
    std::vector<std::string> syllables_;            // by group id, in the boards' alphabet order
    std::vector<int> level1_, pinyin2_, radical2_;  // indexes into chars_, in rank order
    std::vector<int> cutsP1_, cutsP2_, cutsR1_, cutsR2_;
    TableSet set_;
};

void Generator::collectCharacters() {
    if (byJyutping()) {
        // Hong Kong writing: the Cantonese word list ranks the characters; the written essay
        // orders those it does not tell apart.
        const auto written = characterUse(sources_.essay);
        corpus_ = buildCorpus(sources_, big5_, sources_.cantoneseEssay, &written);
        stats_.corpusName = "essay-cantonese.txt";
    } else {
        corpus_ = buildCorpus(sources_, big5_, sources_.essay);
        stats_.corpusName = "essay.txt";
    }
    readings_ = chooseReadings(sources_, big5_, corpus_, byJyutping());
    // The syllables by unit, then by spelling in the boards' alphabet.
    std::map<std::pair<int, Text>, std::string> syllables;
    std::vector<Text> spellings;  // of chars_
    for (char32_t c : corpus_.ranking) {
        const auto r = readings_.find(c);
        const auto rs = sources_.unihan.radicalStrokes.find(c);
        if (r == readings_.end() || rs == sources_.unihan.radicalStrokes.end()) continue;
        CharInfo info;
        info.c = c;
        info.rank = corpus_.rank.at(c);
        info.weight = corpus_.frequency(c);
        info.syllable = withoutTone(r->second.readings.front());
        const Text spelling = byZhuyin() ? zhuyinSyllable(info.syllable) : ascii(info.syllable);
        info.letter = byZhuyin()     ? zhuyinUnit(spelling)
                      : byJyutping() ? jyutpingUnit(info.syllable)
                                     : letterUnit(info.syllable);
        info.radical = rs->second.radical;
        info.residual = rs->second.residual;
        if (info.letter < 0 || info.radical < 1 || info.radical > 214) continue;
        syllables.emplace(std::pair{info.letter, spelling}, info.syllable);
        chars_.push_back(info);
        spellings.push_back(spelling);
    }
    // Pinyin syllables of one spelling (r and er are both ㄦ) make one group.
    std::map<Text, int> groupOf;
    for (const auto& [key, s] : syllables) {
        groupOf[key.second] = int(syllables_.size());
        syllables_.push_back(s);
    }
    for (std::size_t i = 0; i < chars_.size(); ++i)
        chars_[i].syllableGroup = groupOf.at(spellings[i]);
}

// Level I: the most used characters that fit both level I boards, taken in order of use.
// Level II: of the rest, those that fit each level II board, again in order of use.
void Generator::chooseLevels() {
    auto pinyinCandidates = [&](const std::vector<int>& members) {
        std::vector<Candidate> out;
        for (int i : members)
            out.push_back({chars_[i].letter, chars_[i].syllableGroup, chars_[i].weight});
        return out;
    };
    auto radicalCandidates = [&](const std::vector<int>& members) {
        std::vector<Candidate> out;
        for (int i : members)
            out.push_back({chars_[i].radical - 1, chars_[i].radical, chars_[i].weight});
        return out;
    };
    auto taken = [&](const std::vector<int>& members, const std::vector<Candidate>& candidates,
                     const std::vector<int>& cuts, const std::vector<int>& caps, int groupCount) {
        std::vector<bool> in(members.size(), false);
        for (int band = 0; band < int(caps.size()); ++band) {
            std::vector<int> bandMembers;
            for (int i = 0; i < int(members.size()); ++i) {
                if (bandOfUnit(cuts, candidates[i].unit) == band) bandMembers.push_back(i);
            }
            const auto t =
                fillBand(candidates, bandMembers, caps[band], groupCount, options_.policy);
            for (int i : bandMembers) in[i] = t[i];
        }
        std::vector<int> out;
        for (int i = 0; i < int(members.size()); ++i) {
            if (in[i]) out.push_back(members[i]);
        }
        return out;
    };

    const int syllableCount = int(syllables_.size());
    std::vector<int> all(chars_.size());
    for (int i = 0; i < int(all.size()); ++i) all[i] = i;

    const auto capsP1 = capacities(PinyinI), capsR1 = capacities(RadicalI);
    const auto pinyinAll = pinyinCandidates(all);
    cutsP1_ = chooseCuts(pinyinAll, letterUnits(), syllableCount, capsP1, options_.policy);
    const std::vector<int> pinyinFit = taken(all, pinyinAll, cutsP1_, capsP1, syllableCount);
    cutsR1_ = chooseCuts(radicalCandidates(pinyinFit), 214, 215, capsR1, options_.policy);

    std::vector<BandFiller> pinyinBands, radicalBands;
    for (int k : capsP1) pinyinBands.emplace_back(k, syllableCount, options_.policy);
    for (int k : capsR1) radicalBands.emplace_back(k, 215, options_.policy);
    std::vector<bool> inLevel1(chars_.size(), false);
    for (int i : all) {
        const CharInfo& c = chars_[i];
        BandFiller& p = pinyinBands[bandOfUnit(cutsP1_, c.letter)];
        BandFiller& r = radicalBands[bandOfUnit(cutsR1_, c.radical - 1)];
        if (p.fits(c.syllableGroup) && r.fits(c.radical)) {
            p.add(c.syllableGroup);
            r.add(c.radical);
            level1_.push_back(i);
            inLevel1[i] = true;
        }
    }

    std::vector<int> rest;
    for (int i : all) {
        if (!inLevel1[i]) rest.push_back(i);
    }
    const auto capsP2 = capacities(PinyinII), capsR2 = capacities(RadicalII);
    const auto pinyinRest = pinyinCandidates(rest);
    cutsP2_ = chooseCuts(pinyinRest, letterUnits(), syllableCount, capsP2, options_.policy);
    pinyin2_ = taken(rest, pinyinRest, cutsP2_, capsP2, syllableCount);
    const auto radicalRest = radicalCandidates(rest);
    cutsR2_ = chooseCuts(radicalRest, 214, 215, capsR2, options_.policy);
    radical2_ = taken(rest, radicalRest, cutsR2_, capsR2, 215);
}

// The band's groups laid out as tidily as its keys allow: first with no group cut across keys
// unless it is too big for one, then letting such big groups also fill a key's rest, and only
// then as freely as the choice of characters assumed.
std::vector<KeyPlan> Generator::tidiestPacking(const std::vector<int>& sizes, int keys) const {
    const PackPolicy loosest = options_.policy;
    for (const PackPolicy& p : {PackPolicy{kCellsPerKey + 1, kCellsPerKey},
                                PackPolicy{kCellsPerKey + 1, loosest.splitRoom}, loosest}) {
        std::vector<KeyPlan> plans = packGroups(sizes, p);
        if (int(plans.size()) <= keys) return plans;
    }
    throw std::logic_error("a band overflows");
}

void Generator::buildPinyinBoard(Board board, const std::vector<int>& members,
                                 const std::vector<int>& cuts) {
    BoardText& text = set_.boards[board];
    const auto& bands = bandKeys(board);
    for (int band = 0; band < int(bands.size()); ++band) {
        // Syllables of the band in order, each with its characters, most used first.
        std::map<int, std::vector<int>> groups;
        for (int i : members) {
            if (bandOfUnit(cuts, chars_[i].letter) == band)
                groups[chars_[i].syllableGroup].push_back(i);
        }
        std::vector<int> ids, sizes;
        for (const auto& [g, list] : groups) {
            ids.push_back(g);
            sizes.push_back(int(list.size()));
        }
        const std::vector<KeyPlan> plans = tidiestPacking(sizes, int(bands[band].size()));
        // How many keys each syllable spreads over, and which of them each key is.
        std::vector<int> spread(ids.size(), 0);
        for (const KeyPlan& plan : plans) {
            for (const KeyPart& part : plan) ++spread[part.group];
        }
        std::vector<int> seen(ids.size(), 0);
        for (std::size_t k = 0; k < plans.size(); ++k) {
            const int key = bands[band][k];
            Text cells;
            std::vector<Text> full, plain;
            for (const KeyPart& part : plans[k]) {
                const auto& list = groups[ids[part.group]];
                for (int n = 0; n < part.count; ++n) cells += chars_[list[part.first + n]].c;
                const std::string& s = syllables_[ids[part.group]];
                Text token = byZhuyin() ? zhuyinSyllable(s) : ascii(s);
                ++seen[part.group];
                if (spread[part.group] > 1) {
                    token +=
                        U'(' + number(seen[part.group]) + U'/' + number(spread[part.group]) + U')';
                }
                plain.push_back(token);
                // Jyutping has no zhuyin spelling to add.
                full.push_back(byJyutping()
                                   ? token
                                   : token + U' ' + (byZhuyin() ? ascii(s) : zhuyinSyllable(s)));
            }
            auto join = [](const std::vector<Text>& tokens) {
                Text t;
                for (const Text& x : tokens) t += (t.empty() ? Text() : Text(U" ")) + x;
                return t;
            };
            Text title = join(full);
            if (displayWidth(title) > kMaxTitleWidth) title = join(plain);
            if (displayWidth(title) > kMaxTitleWidth) {
                title = plain.front() + U" - " + plain.back();
            }
            const KeyPart& first = plans[k].front();
            const std::string& s = syllables_[ids[first.group]];
            Text caption;
            if (byZhuyin()) {
                // A zhuyin syllable has at most three letters, each as wide as two of a pinyin
                // caption: the continuation mark goes on where the key still shows it whole.
                caption = zhuyinSyllable(s);
                if (first.first > 0 && caption.size() <= 2) caption += U'+';
            } else {
                caption = ascii(shortSyllable(s, 4));
                if (first.first > 0 && s.size() + 1 <= 4) caption = ascii(s + "+");
            }
            text.cells[key] = cells;
            text.titles[key] = title;
            text.captions[key] = caption;
        }
    }
    if (board == PinyinI) {
        Text top;
        for (int i = 0; i < kCellsPerKey; ++i) top += chars_[i].c;
        text.cells[kTopKey] = top;
        text.titles[kTopKey] = U"最常用的42個字";
        text.captions[kTopKey] = U"常用";
    }
}

Text Generator::radicalGlyph(int radical) const {
    if (const auto it = substituteRadicals().find(radical); it != substituteRadicals().end()) {
        return it->second.glyph;
    }
    return Text(1, sources_.radicalIdeograph[radical]);
}

Text Generator::radicalTitleLabel(int radical) const {
    if (const auto it = substituteRadicals().find(radical); it != substituteRadicals().end()) {
        return it->second.name;
    }
    return Text(1, sources_.radicalIdeograph[radical]);
}

void Generator::buildRadicalBoard(Board board, const std::vector<int>& members,
                                  const std::vector<int>& cuts) {
    BoardText& text = set_.boards[board];
    const auto& bands = bandKeys(board);
    for (int band = 0; band < int(bands.size()); ++band) {
        // Radicals of the band in order; each one's characters by remaining strokes, then use.
        std::map<int, std::vector<int>> groups;
        for (int i : members) {
            if (bandOfUnit(cuts, chars_[i].radical - 1) == band)
                groups[chars_[i].radical].push_back(i);
        }
        std::vector<int> ids, sizes;
        for (auto& [radical, list] : groups) {
            std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
                return chars_[a].residual != chars_[b].residual
                           ? chars_[a].residual < chars_[b].residual
                           : a < b;
            });
            ids.push_back(radical);
            sizes.push_back(int(list.size()));
        }
        const std::vector<KeyPlan> plans = tidiestPacking(sizes, int(bands[band].size()));
        for (std::size_t k = 0; k < plans.size(); ++k) {
            const int key = bands[band][k];
            Text cells;
            for (const KeyPart& part : plans[k]) {
                const auto& list = groups[ids[part.group]];
                for (int n = 0; n < part.count; ++n) cells += chars_[list[part.first + n]].c;
            }
            const KeyPart& first = plans[k].front();
            const int radical = ids[first.group];
            const auto& list = groups[radical];
            Text caption = radicalGlyph(radical);
            if (first.first > 0) caption += number(chars_[list[first.first]].residual);
            Text title;
            if (plans[k].size() == 1) {
                // One radical: its name, and the strokes besides the radical when it spreads
                // over several keys.
                title = substituteRadicals().contains(radical) ? radicalTitleLabel(radical)
                                                               : radicalTitleLabel(radical) + U"部";
                if (const auto it = radicalShapeNames().find(radical);
                    it != radicalShapeNames().end()) {
                    title += U'（' + Text(it->second) + U'）';
                }
                if (first.count < int(list.size())) {
                    const int from = chars_[list[first.first]].residual;
                    const int to = chars_[list[first.first + first.count - 1]].residual;
                    title +=
                        U' ' + number(from) + (to != from ? U'-' + number(to) : Text()) + U"畫";
                }
            } else {
                for (const KeyPart& part : plans[k]) {
                    title +=
                        (title.empty() ? Text() : Text(U" ")) + radicalTitleLabel(ids[part.group]);
                }
                if (displayWidth(title) > kMaxTitleWidth) {
                    title = radicalTitleLabel(radical) + U" - " +
                            radicalTitleLabel(ids[plans[k].back().group]);
                }
            }
            text.cells[key] = cells;
            text.titles[key] = title;
            text.captions[key] = caption;
        }
    }
}

void Generator::placeSymbols(Board board) {
    BoardText& text = set_.boards[board];
    for (const SymbolKey& s : symbolKeys(board)) {
        const SymbolGroup g = s.group ? symbolGroup(*s.group) : asciiGroup(s.ampersandCell);
        text.cells[s.key] = g.cells;
        text.titles[s.key] = g.title;
        text.captions[s.key] = g.caption;
    }
}

// Words of two to four characters from the essay whose head is on a board: for each head the
// most frequent, most frequent first; heads in order of use, so that the keyboard's linear
// search finds the frequent ones first.
void Generator::buildPhrases() {
    std::unordered_set<char32_t> placed;
    for (const auto* list : {&level1_, &pinyin2_, &radical2_}) {
        for (int i : *list) placed.insert(chars_[i].c);
    }
    std::unordered_map<char32_t, std::vector<std::pair<std::int64_t, const Text*>>> byHead;
    for (const auto& [word, frequency] : corpus_.words) {
        if (word.size() < 2 || word.size() > 4 || frequency < options_.phraseMinFrequency) continue;
        if (placed.contains(word[0])) byHead[word[0]].push_back({frequency, &word});
    }
    // The Cantonese word list leaves out some of the commonest spoken words (佢哋, 喺度); the
    // dictionary's words that it lacks come in with the frequency their characters would give
    // them if they met by chance, which ranks them among their head's words by how common
    // their characters are.
    std::map<Text, std::int64_t> fromDictionary;
    if (byJyutping()) {
        for (const auto& [text, readings] : sources_.jyutping.phrases) {
            if (text.size() < 2 || text.size() > 4) continue;
            Text word = text;
            bool usable = true;
            double estimate = 1;
            for (char32_t& c : word) {
                if (const auto it = corpus_.variantOf.find(c); it != corpus_.variantOf.end())
                    c = it->second;
                usable = usable && big5_.isHanzi(c);
                estimate *= double(corpus_.frequency(c)) / double(corpus_.hanziTotal);
            }
            if (!usable || corpus_.words.contains(word) || !placed.contains(word[0])) continue;
            const auto frequency = std::int64_t(estimate * double(corpus_.hanziTotal));
            if (frequency >= options_.phraseMinFrequency) fromDictionary.emplace(word, frequency);
        }
        for (const auto& [word, frequency] : fromDictionary)
            byHead[word[0]].push_back({frequency, &word});
    }
    for (char32_t c : corpus_.ranking) {
        auto it = byHead.find(c);
        if (it == byHead.end()) continue;
        auto& list = it->second;
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        if (int(list.size()) > options_.phrasesPerHead) list.resize(options_.phrasesPerHead);
        for (const auto& [f, word] : list) {
            set_.phrases.push_back(*word);
            stats_.dictionaryPhrases += fromDictionary.contains(*word) ? 1 : 0;
        }
        ++stats_.phraseHeads;
    }
    stats_.phraseLines = int(set_.phrases.size());
}

// A hint for every character the keyboard can show alone on a cell: the placed hanzi in order
// of use (the keyboard searches the hints on every pointer move), then hanzi that only appear
// as one-character phrase tails, then the symbols.
void Generator::buildHints() {
    std::unordered_set<char32_t> placed;
    for (const auto* list : {&level1_, &pinyin2_, &radical2_}) {
        for (int i : *list) placed.insert(chars_[i].c);
    }
    std::unordered_set<char32_t> done;
    auto addHint = [&](char32_t c) {
        if (done.contains(c)) return;
        done.insert(c);
        Text hint;
        if (const auto r = readings_.find(c); r != readings_.end()) {
            hint = hintText(r->second, kMaxHintWidth, byJyutping());
        } else {
            hint = symbolName(c);
        }
        if (hint.empty()) throw std::logic_error("a character to show has no hint");
        set_.hints.push_back(Text(1, c) + hint);
    };
    for (const CharInfo& info : chars_) {
        if (placed.contains(info.c)) addHint(info.c);
    }
    std::set<std::pair<int, char32_t>> tails;  // by rank
    for (const Text& phrase : set_.phrases) {
        if (phrase.size() == 2 && !placed.contains(phrase[1])) {
            tails.insert({corpus_.rank.at(phrase[1]), phrase[1]});
        }
    }
    for (const auto& [rank, c] : tails) addHint(c);
    std::vector<char32_t> shown;
    for (const BoardText& board : set_.boards) {
        for (const Text& cells : board.cells) shown.insert(shown.end(), cells.begin(), cells.end());
    }
    shown.insert(shown.end(), set_.symbolPage.begin(), set_.symbolPage.end());
    shown.insert(shown.end(), set_.greeting.begin(), set_.greeting.end());
    for (char32_t c : shown) addHint(c);
    stats_.hintLines = int(set_.hints.size());
}

void Generator::computeStats() {
    auto weigh = [&](std::initializer_list<const std::vector<int>*> lists) {
        std::unordered_set<int> in;
        for (const auto* list : lists) in.insert(list->begin(), list->end());
        std::int64_t sum = 0;
        for (int i : in) sum += chars_[i].weight;
        return std::pair{double(sum) / double(corpus_.hanziTotal), int(in.size())};
    };
    stats_.big5Hanzi = int(big5_.hanzi().size());
    stats_.variantsMerged = int(corpus_.variantOf.size());
    stats_.coverageLevel1 = weigh({&level1_}).first;
    stats_.coveragePinyin12 = weigh({&level1_, &pinyin2_}).first;
    stats_.coverageRadical12 = weigh({&level1_, &radical2_}).first;
    const auto all = weigh({&level1_, &pinyin2_, &radical2_});
    stats_.coverageAll = all.first;
    stats_.placed = all.second;
    std::int64_t han = 0;
    for (const auto& [c, f] : corpus_.charFrequency) {
        if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || c >= 0x20000) han += f;
    }
    stats_.coverageAllOfHan = all.first * double(corpus_.hanziTotal) / double(han);
    if (options_.compareWith) {
        // Each hanzi counted once however many boards hold it.
        auto share = [&](std::initializer_list<int> boards) {
            std::unordered_set<char32_t> in;
            for (int b : boards) {
                for (char32_t c : (*options_.compareWith)[b]) {
                    if (big5_.isHanzi(c)) in.insert(c);
                }
            }
            std::int64_t sum = 0;
            for (char32_t c : in) sum += corpus_.frequency(c);
            return double(sum) / double(corpus_.hanziTotal);
        };
        stats_.compared = Coverage{share({0}), share({0, 1}), share({0, 1, 2, 3})};
    }
    stats_.perBoard = {int(level1_.size()), int(level1_.size() + pinyin2_.size()),
                       int(level1_.size()), int(level1_.size() + radical2_.size())};
    auto unitName = byZhuyin() ? zhuyinUnitName : byJyutping() ? jyutpingUnitName : letterUnitName;
    auto pinyinBands = [&](const char* name, const std::vector<int>& cuts, Board board) {
        for (std::size_t j = 0; j + 1 < cuts.size(); ++j) {
            const auto& keys = bandKeys(board)[j];
            std::string note = std::string(name) + " keys " + std::to_string(keys.front()) + "-" +
                               std::to_string(keys.back()) + ": " + unitName(cuts[j]);
            if (cuts[j + 1] - 1 != cuts[j]) note += " to " + unitName(cuts[j + 1] - 1);
            stats_.bandNotes.push_back(note);
        }
    };
    auto radicalBands = [&](const char* name, const std::vector<int>& cuts, Board board) {
        auto label = [&](int radical) {
            return std::to_string(radical) + " " +
                   toQString(radicalTitleLabel(radical)).toStdString();
        };
        for (std::size_t j = 0; j + 1 < cuts.size(); ++j) {
            const auto& keys = bandKeys(board)[j];
            stats_.bandNotes.push_back(std::string(name) + " keys " + std::to_string(keys.front()) +
                                       "-" + std::to_string(keys.back()) + ": radicals " +
                                       label(cuts[j] + 1) + " to " + label(cuts[j + 1]));
        }
    };
    const char* phonetic = byZhuyin() ? "zhuyin" : byJyutping() ? "jyutping" : "pinyin";
    pinyinBands((std::string(phonetic) + " I").c_str(), cutsP1_, PinyinI);
    pinyinBands((std::string(phonetic) + " II").c_str(), cutsP2_, PinyinII);
    radicalBands("radical I", cutsR1_, RadicalI);
    radicalBands("radical II", cutsR2_, RadicalII);
}

TableSet Generator::run() {
    collectCharacters();
    chooseLevels();
    buildPinyinBoard(PinyinI, level1_, cutsP1_);
    buildPinyinBoard(PinyinII, pinyin2_, cutsP2_);
    buildRadicalBoard(RadicalI, level1_, cutsR1_);
    buildRadicalBoard(RadicalII, radical2_, cutsR2_);
    for (Board b : {PinyinI, PinyinII, RadicalI, RadicalII}) placeSymbols(b);
    set_.utf8 = byJyutping();
    set_.symbolPage = symbolPage();
    set_.greeting = greeting();
    buildPhrases();
    buildHints();
    computeStats();
    return set_;
}

}  // namespace

TableSet generate(const Sources& sources, const Big5Repertoire& big5,
                  const GeneratorOptions& options, Stats& stats) {
    return Generator(sources, big5, options, stats).run();
}

}  // namespace tablegen
