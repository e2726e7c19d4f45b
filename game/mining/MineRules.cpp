#include "game/mining/MineRules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>

using namespace engine;

namespace MineRules {

namespace {
// Nearest first, equal distances by their place in the list: a total order,
// so any correct sort gives the same list.
bool Nearer(const DistanceKey& a, const DistanceKey& b)
{
    return a.distance < b.distance || (a.distance == b.distance && a.index < b.index);
}

// The bits of a distance (never negative, never a NaN here) order the same as
// the distance itself; both zeros share one key.
uint32_t Bits(float distance)
{
    if (distance == 0.0f)
        return 0;
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof bits);
    return bits;
}

// A stable radix sort on the distance's bits, least significant digit first:
// linear whatever the input. Keys of equal distance keep the order they came
// in, which is the order of their indices.
void RadixSort(std::vector<DistanceKey>& keys)
{
    constexpr int DIGIT = 11;
    constexpr int PASSES = 3; // 11 + 11 + 10 bits
    constexpr uint32_t BUCKETS = 1u << DIGIT;
    thread_local std::vector<DistanceKey> scratch; // kept, so a steady step allocates nothing
    scratch.resize(keys.size());
    std::array<std::array<uint32_t, BUCKETS>, PASSES> counts{};
    for (const DistanceKey& k : keys) {
        const uint32_t b = Bits(k.distance);
        for (int p = 0; p < PASSES; ++p)
            ++counts[static_cast<size_t>(p)][(b >> (p * DIGIT)) & (BUCKETS - 1)];
    }
    DistanceKey* from = keys.data();
    DistanceKey* to = scratch.data();
    for (int p = 0; p < PASSES; ++p) {
        auto& count = counts[static_cast<size_t>(p)];
        const uint32_t first = (Bits(from[0].distance) >> (p * DIGIT)) & (BUCKETS - 1);
        if (count[first] == keys.size())
            continue; // every key has the same digit here
        uint32_t at = 0;
        for (uint32_t& c : count) {
            const uint32_t n = c;
            c = at;
            at += n;
        }
        for (size_t i = 0; i < keys.size(); ++i)
            to[count[(Bits(from[i].distance) >> (p * DIGIT)) & (BUCKETS - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys.data())
        std::copy(from, from + keys.size(), keys.data());
}
} // namespace

bool SortByDistance(Vec3 from, std::span<const Vec3> positions, std::vector<DistanceKey>& keys)
{
    constexpr float FAR = std::numeric_limits<float>::infinity();
    const size_t n = positions.size();
    keys.resize(n);
    DistanceKey* const out = keys.data();
    const Vec3* const in = positions.data();
    // The distances, and the first place where the list is out of order (a
    // key nearer than the one before it); up to there it is sorted already,
    // equal distances included, as their indices grow.
    size_t firstOut = n;
    float previous = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const float d = Vec3::Distance(from, in[i]);
        // A crystal at a broken position counts as infinitely far.
        const float distance = std::isnan(d) ? FAR : d;
        out[i] = {distance, static_cast<int>(i)};
        if (distance < previous && firstOut == n)
            firstOut = i;
        previous = distance;
    }
    if (firstOut == n)
        return false;
    // The list was sorted a step ago, and the miner only stands still while
    // the zone chooses: an insertion sort from the first key out of place is
    // then about one pass. Should the list be far from sorted (the first
    // step, a step to a new place), a radix sort takes over: linear too.
    // Either way equal distances keep their order.
    size_t moves = 0;
    const size_t budget = n + 16;
    for (size_t i = firstOut; i < n; ++i) {
        const DistanceKey key = out[i];
        size_t j = i;
        while (j > 0 && Nearer(key, out[j - 1])) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = key;
        moves += i - j;
        if (moves > budget) {
            // The keys sorted so far and those not yet reached both list
            // equal distances by index, which the stable radix sort keeps.
            RadixSort(keys);
            return true;
        }
    }
    return true;
}

bool InReach(Vec3 miner, Vec3 crystal, float reachX, float reachZ)
{
    return std::fabs(miner.x - crystal.x) < reachX && std::fabs(miner.z - crystal.z) < reachZ;
}

int ChooseClosest(Vec3 miner, std::span<const Candidate> sorted, float reachX, float reachZ, bool pickaxeDependence,
                  PickaxeTypes::Pickaxe held)
{
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (!InReach(miner, sorted[i].position, reachX, reachZ))
            continue;
        if (pickaxeDependence && static_cast<int>(sorted[i].pickaxeUsed) > static_cast<int>(held))
            return -1;
        return static_cast<int>(i);
    }
    return -1;
}

} // namespace MineRules
