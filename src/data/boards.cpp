/*
 * Holds the fixed data of the four boards and works out which of two alternating colours a key's
 * band has.
 */
#include "data/boards.h"

namespace qelvan {

const std::array<Board, kBoardCount> kBoards = {{
    {0,
     "pinyin I",
     {"a1.txt", "a2.txt", "a3.txt"},
     {2, 5, 31, 48, 78, 103, 116, 120},
     61,
     13,
     KeySet{{0, 2}, {6, 118}},
     KeySet{{3, 5}, {59, 59}, {61, 64}, {117, 117}}},
    {1,
     "pinyin II",
     {"b1.txt", "b2.txt", "b3.txt"},
     {21, 43, 60, 82, 99, 109, 120},
     5,
     41,
     KeySet{{5, 120}},
     KeySet{}},
    {2,
     "radical I",
     {"c1.txt", "c2.txt", "c3.txt"},
     {58, 62, 109},
     61,
     40,
     KeySet::all(),
     KeySet{{59, 59}}},
    {3,
     "radical II",
     {"d1.txt", "d2.txt", "d3.txt"},
     {54, 65, 111, 120},
     60,
     40,
     KeySet::all(),
     KeySet{}},
}};

int bandIndex(int key, const BandEnds& ends) {
    // The first band end at or after the key closes its band: odd bands yellow, even blue.
    for (std::size_t j = 0; j < ends.size(); ++j) {
        // The ends must ascend. On board 0, key 4 is past 2 but within 5, so j is 1 and the result
        // 1, blue.
        if (key <= ends[j]) return int(j % 2);
    }
    // Keys past the last end: on board 2, keys 110 to 120 get 0, like the band that ends at 109.
    return 0;
}

Colour bandColour(int key, const BandEnds& ends) {
    return bandIndex(key, ends) == 0 ? kBandYellow : kBandBlue;
}

}  // namespace qelvan
