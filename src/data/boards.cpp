#include "data/boards.h"

namespace qelvan {

const std::array<Board, kBoardCount> kBoards = {{
    {0,
     "pinyin I",
     {"a1.txt", "a2.txt", "a3.txt"},
     {1002, 1005, 1031, 1048, 1078, 1103, 1116, 1120},
     1061,
     13,
     KeySet{{0, 2}, {6, 118}},
     KeySet{{3, 5}, {59, 59}, {61, 64}, {117, 117}}},
    {1,
     "pinyin II",
     {"b1.txt", "b2.txt", "b3.txt"},
     {1021, 1043, 1060, 1082, 1099, 1109, 1120, 0},
     1005,
     41,
     KeySet{{5, 120}},
     KeySet{}},
    {2,
     "radical I",
     {"c1.txt", "c2.txt", "c3.txt"},
     {1058, 1062, 1109, 0, 0, 0, 0, 0},
     1061,
     40,
     KeySet::all(),
     KeySet{{59, 59}}},
    {3,
     "radical II",
     {"d1.txt", "d2.txt", "d3.txt"},
     {1054, 1065, 1111, 1120, 0, 0, 0, 0},
     1060,
     40,
     KeySet::all(),
     KeySet{}},
}};

Colour bandColour(int key, const std::array<int, 8>& bounds) {
    // The first boundary at or after the key closes its band: odd bands yellow, even blue.
    for (int j = 0; j < 8; ++j) {
        if (key <= bounds[j]) return j % 2 == 0 ? kBandYellow : kBandBlue;
    }
    return kBandYellow;
}

}  // namespace qelvan
