#pragma once

#include <QByteArray>
#include <QString>
#include <set>
#include <unordered_map>
#include <vector>

#include "sources.h"

namespace tablegen {

// The characters of standard Big5 as code page 950 maps them: the symbols A140-A3BF, the
// frequent hanzi A440-C67E (level 1) and the less frequent hanzi C940-F9D5 (level 2), plus
// printable ASCII. Built by decoding every code of those ranges with Qt's "Big5" codec, which
// is ICU's windows-950 table (Qt's "CP950" is IBM's table and differs), keeping the characters
// that encode back to the same code.
//
// With the Hong Kong supplement (HKSCS), the repertoire also holds the characters that Big5-HKSCS
// adds (ICU's ibm-1375 table), among them those of written Cantonese (嘅 咗 哋); they count as
// level 3. Tables of that repertoire are written in UTF-8.
class Big5Repertoire {
  public:
    enum class Extent { Standard, HongKong };
    explicit Big5Repertoire(Extent extent = Extent::Standard);

    // A hanzi of level 1, 2 or 3 (the Hong Kong supplement). The two compatibility ideographs
    // that Big5 repeats (兀 at C94A, 嗀 at DDFC) are not counted again.
    bool isHanzi(char32_t c) const { return level(c) != 0; }
    int level(char32_t c) const;  // 1, 2, 3, or 0 for no hanzi
    Extent extent() const { return extent_; }
    int code(char32_t c) const;  // the Big5 code, 0 for none (ASCII included)
    // A character the table files may hold: printable ASCII or a standard Big5 character.
    bool isAllowed(char32_t c) const;
    bool isAllowed(const Text& text) const;

    // Leaves out the hanzi that are not in `drawable` (those a font lacks); returns how many.
    int keepOnly(const std::set<char32_t>& drawable);

    // Every hanzi, in Big5 code order.
    const std::vector<char32_t>& hanzi() const { return hanzi_; }

    // Encodes text that holds only allowed characters; ok is false otherwise.
    QByteArray encode(const Text& text, bool* ok) const;

  private:
    Extent extent_;
    std::unordered_map<char32_t, int> codes_;
    std::vector<char32_t> hanzi_;
};

}  // namespace tablegen
