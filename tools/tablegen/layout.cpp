/*
 * Packs groups of cells onto keys of fixed capacity and decides which candidates get a cell. One
 * walk over the group sizes serves both the real layout and the key count, so a fit test cannot
 * disagree with the final packing. The band filler admits candidates one at a time against that
 * count. The cut search splits the units into consecutive bands, runs the filler on trial ranges
 * and keeps the cuts whose admitted candidates weigh most.
 */
#include "layout.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tablegen {
namespace {

// Walks the packing: calls place(group, first, count, key) for each run; returns keys used.
template <typename Place>
int walk(const std::vector<int>& sizes, const PackPolicy& policy, Place place) {
    int keys = 0;
    // Starting full leaves no room, so the first non-empty group opens key 0 and empty input uses
    // no keys.
    int fill = kCellsPerKey;  // no key open yet
    for (int g = 0; g < int(sizes.size()); ++g) {
        int left = sizes[g];
        int first = 0;
        while (left > 0) {
            const int room = kCellsPerKey - fill;
            int take = 0;
            if (left <= room) {
                take = left;
            } else if (room > 0 &&
                       (fill == 0 || (left >= policy.splitGroup && room >= policy.splitRoom))) {
                take = room;
            } else {
                ++keys;
                fill = 0;
                continue;
            }
            place(g, first, take, keys - 1);
            fill += take;
            first += take;
            left -= take;
        }
    }
    return keys;
}

}  // namespace

std::vector<KeyPlan> packGroups(const std::vector<int>& sizes, const PackPolicy& policy) {
    std::vector<KeyPlan> plans;
    walk(sizes, policy, [&](int g, int first, int count, int key) {
        if (int(plans.size()) <= key) plans.resize(key + 1);
        plans[key].push_back({g, first, count});
    });
    return plans;
}

int keysNeeded(const std::vector<int>& sizes, const PackPolicy& policy) {
    return walk(sizes, policy, [](int, int, int, int) {});
}

bool BandFiller::fits(int group) {
    const int total = total_ + 1;
    // Rounded up, the cells alone already need more keys than the band has.
    if ((total + kCellsPerKey - 1) / kCellsPerKey > keys_) return false;
    // Each key but the last is full or was closed early by the start of a group, so
    // total / 42 + groups + 1 keys always suffice; pack exactly only beyond that.
    const int groups = groups_ + (counts_[group] == 0 ? 1 : 0);
    if (total / kCellsPerKey + groups + 1 <= keys_) return true;
    // Counts the candidate in for a trial packing, then restores the count; only add() commits it.
    ++counts_[group];
    const bool fit = keysNeeded(counts_, policy_) <= keys_;
    --counts_[group];
    return fit;
}

void BandFiller::add(int group) {
    if (counts_[group]++ == 0) ++groups_;
    ++total_;
}

std::vector<bool> fillBand(const std::vector<Candidate>& candidates,
                           const std::vector<int>& members, int keys, int groupCount,
                           const PackPolicy& policy) {
    std::vector<bool> taken(candidates.size(), false);
    BandFiller band(keys, groupCount, policy);
    // Closing a group at its first failure means its admitted members are a prefix of its members
    // in the given order.
    std::vector<bool> closed(groupCount, false);  // overflowed once: not tried again
    for (int i : members) {
        const int group = candidates[i].group;
        if (closed[group]) continue;
        if (band.fits(group)) {
            band.add(group);
            taken[i] = true;
        } else {
            closed[group] = true;
        }
    }
    return taken;
}

// Bands are half-open: with cuts 0, 3, 7, unit 3 is in band 1 and unit 7 gives -1.
int bandOfUnit(const std::vector<int>& cuts, int unit) {
    for (int j = 0; j + 1 < int(cuts.size()); ++j) {
        if (unit >= cuts[j] && unit < cuts[j + 1]) return j;
    }
    return -1;
}

std::vector<int> chooseCuts(const std::vector<Candidate>& candidates, int unitCount, int groupCount,
                            const std::vector<int>& bandKeys, const PackPolicy& policy) {
    const int bands = int(bandKeys.size());
    // Members of each unit, in candidate order.
    std::vector<std::vector<int>> ofUnit(unitCount);
    for (int i = 0; i < int(candidates.size()); ++i) ofUnit[candidates[i].unit].push_back(i);

    std::map<std::pair<int, int>, std::pair<std::int64_t, int>> memo;  // (from, to) per band
    auto bandValue = [&](int band, int from, int to) -> std::pair<std::int64_t, int> {
        if (from >= to) return {0, 0};
        // The key stays unique only while unit numbers are below 1000: band 2 from unit 15 gives
        // 2015.
        const auto key = std::make_pair(band * 1000 + from, to);
        if (const auto it = memo.find(key); it != memo.end()) return it->second;
        std::vector<int> members;
        for (int u = from; u < to; ++u)
            members.insert(members.end(), ofUnit[u].begin(), ofUnit[u].end());
        // Indices were gathered unit by unit; sorting restores candidate order, which decides who
        // is admitted first.
        std::sort(members.begin(), members.end());
        const std::vector<bool> taken =
            fillBand(candidates, members, bandKeys[band], groupCount, policy);
        std::pair<std::int64_t, int> value{0, 0};
        for (int i : members) {
            if (taken[i]) {
                value.first += candidates[i].weight;
                ++value.second;
            }
        }
        memo[key] = value;
        return value;
    };
    // Pairs compare by weight first, so the number of admitted candidates only breaks ties.
    auto total = [&](const std::vector<int>& cuts) {
        std::pair<std::int64_t, int> sum{0, 0};
        for (int j = 0; j < bands; ++j) {
            const auto v = bandValue(j, cuts[j], cuts[j + 1]);
            sum.first += v.first;
            sum.second += v.second;
        }
        return sum;
    };

    // Even start: each band gets units in proportion to its keys, by candidate count.
    std::vector<int> cuts(bands + 1, 0);
    cuts[bands] = unitCount;
    {
        int keySum = 0;
        for (int k : bandKeys) keySum += k;
        // With 100 candidates and bands of 2 and 3 keys this is 20, so the first cut stops before
        // passing 40 candidates.
        const double perKey = double(candidates.size()) / keySum;
        int u = 0;
        std::size_t seen = 0;
        int keysSoFar = 0;
        for (int j = 1; j < bands; ++j) {
            keysSoFar += bandKeys[j - 1];
            // The limit leaves at least one unit for every later band, provided there are as many
            // units as bands.
            while (u < unitCount - (bands - j) &&
                   double(seen + ofUnit[u].size()) <= perKey * keysSoFar) {
                seen += ofUnit[u].size();
                ++u;
            }
            if (u <= cuts[j - 1]) u = cuts[j - 1] + 1;
            cuts[j] = u;
        }
    }
    auto best = total(cuts);
    // Moves one cut at a time between its neighbours until a full pass gains nothing. Requiring a
    // strict gain guarantees an end, but the result may be only a local best.
    for (bool improved = true; improved;) {
        improved = false;
        for (int j = 1; j < bands; ++j) {
            for (int u = cuts[j - 1] + 1; u < cuts[j + 1]; ++u) {
                if (u == cuts[j]) continue;
                std::vector<int> trial = cuts;
                trial[j] = u;
                const auto v = total(trial);
                if (v > best) {
                    best = v;
                    cuts = trial;
                    improved = true;
                }
            }
        }
    }
    return cuts;
}

}  // namespace tablegen
