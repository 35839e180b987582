#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "data/table_data.h"

namespace qelvan {

using Colour = std::uint32_t;  // 0x00BBGGRR
inline constexpr Colour kBandYellow = 0xC0FFFF;
inline constexpr Colour kBandBlue = 0xFFC0C0;

// A set of key positions (0-120), written as inclusive ranges.
class KeySet {
  public:
    constexpr KeySet() = default;
    constexpr KeySet(std::initializer_list<std::pair<int, int>> ranges) {
        for (auto [from, to] : ranges)
            for (int k = from; k <= to; ++k) bits_[k / 64] |= std::uint64_t{1} << (k % 64);
    }
    static constexpr KeySet all() { return KeySet{{0, kKeyCount - 1}}; }
    constexpr bool contains(int key) const {
        return key >= 0 && key < kKeyCount && (bits_[key / 64] >> (key % 64) & 1);
    }

  private:
    std::array<std::uint64_t, 2> bits_{};
};

// The last key of each colour band, in key order.
using BandEnds = std::vector<int>;

// One of the four boards and what the keyboard's behaviour attaches to it.
struct Board {
    int number;  // 2 x scheme + level
    const char* name;
    std::array<const char*, 3> files;  // titles, cells, key captions
    BandEnds bandEnds;
    int ampersandKey;          // the key (0-120) whose group shows "&" ...
    int ampersandCell;         // ... on this cell
    KeySet repeatClickKeys;    // a second click on the same cell returns to the centre key
    KeySet noAssociationKeys;  // characters of these keys never open phrases
};

extern const std::array<Board, kBoardCount> kBoards;

inline int boardNumber(int scheme, int level) {
    return 2 * scheme + level;
}

// The colour band (0 or 1, alternating) of key 0-120 for the given band ends.
int bandIndex(int key, const BandEnds& ends);
// Its colour in the usual look.
Colour bandColour(int key, const BandEnds& ends);

}  // namespace qelvan
