#pragma once

#include <cstdint>
#include <vector>

namespace tablegen {

inline constexpr int kCellsPerKey = 42;

// How groups (the characters of one syllable or one radical) are laid onto keys, in order. A
// group that fits into the room left on the current key goes there. One that does not starts
// on the next key, unless it is big (at least splitGroup characters) and at least splitRoom
// cells are left: then it fills the current key and goes on on the next. A group of more than
// 42 characters always goes on over several keys.
struct PackPolicy {
    int splitGroup = 24;
    int splitRoom = 8;
};

// One run of a group's characters on a key.
struct KeyPart {
    int group = 0;  // index into the sizes given to packGroups
    int first = 0;  // position of the run's first character in its group
    int count = 0;
};
using KeyPlan = std::vector<KeyPart>;

// Lays out groups of the given sizes, in order. Returns one plan per key used.
std::vector<KeyPlan> packGroups(const std::vector<int>& sizes, const PackPolicy& policy);
// The number of keys packGroups would use.
int keysNeeded(const std::vector<int>& sizes, const PackPolicy& policy);

// A character as the band selection sees it.
struct Candidate {
    int unit = 0;             // ordered class that bands are cut by (initial letter, radical)
    int group = 0;            // ordered group on the board (syllable, radical)
    std::int64_t weight = 0;  // frequency
};

// A band being filled one character at a time. Groups are numbered 0 to groupCount - 1 in
// board order.
class BandFiller {
  public:
    BandFiller(int keys, int groupCount, const PackPolicy& policy)
        : keys_(keys), policy_(policy), counts_(groupCount, 0) {}
    // Whether one more character of the group still fits.
    bool fits(int group);
    void add(int group);

  private:
    int keys_;
    PackPolicy policy_;
    std::vector<int> counts_;  // characters of each group; zero for groups not yet used
    int total_ = 0;
    int groups_ = 0;  // groups in use
};

// Takes the candidates (members gives their positions, most frequent first) into a band of
// `keys` keys, each one that still fits when its group grows by one. Returns which were taken.
// Groups must be numbered below groupCount.
std::vector<bool> fillBand(const std::vector<Candidate>& candidates,
                           const std::vector<int>& members, int keys, int groupCount,
                           const PackPolicy& policy);

// Cuts the ordered units into consecutive ranges, one a band (band j gets bandKeys[j] keys),
// so that the candidates taken by fillBand weigh the most. Returns the first unit of each band
// and, last, the number of units. Cuts are improved one at a time from an even start until no
// move helps; deterministic.
std::vector<int> chooseCuts(const std::vector<Candidate>& candidates, int unitCount, int groupCount,
                            const std::vector<int>& bandKeys, const PackPolicy& policy);

// Which band each unit falls into, for the given cuts.
int bandOfUnit(const std::vector<int>& cuts, int unit);

}  // namespace tablegen
