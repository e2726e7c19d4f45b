#pragma once
// The mine zone's choice of crystal, as pure functions a test or a benchmark
// can call without a scene.

#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "game/mining/PickaxeTypes.h"

namespace MineRules {

struct DistanceKey {
    float distance; // straight-line, in 3D
    int index;      // position in the list before sorting
};

// What the choice needs to know of one crystal.
struct Candidate {
    engine::Vec3 position;
    PickaxeTypes::Pickaxe pickaxeUsed = PickaxeTypes::Pickaxe::Stone;
};

// Orders `positions` by distance from `from`, nearest first; equal distances
// keep their order (the key carries the old index, so no scratch buffer is
// needed), and a distance that is not a number counts as infinitely far.
// Linear in the number of crystals; about one pass on a list sorted from the
// same place a step ago.
// `keys` is resized to the number of positions and reused. False when the
// positions were in order already (every key's index is its place).
bool SortByDistance(engine::Vec3 from, std::span<const engine::Vec3> positions, std::vector<DistanceKey>& keys);

// Within the rectangle of reach in the world X-Z plane centred on the miner;
// both comparisons are strict, the height never counts.
bool InReach(engine::Vec3 miner, engine::Vec3 crystal, float reachX, float reachZ);

// Index (into `sorted`, already nearest first) of the crystal to mine, or -1:
// the first one in reach, unless the zone depends on the pickaxe and that
// crystal needs a better one than `held`, in which case nothing is chosen
// (the zone never looks past the closest reachable crystal).
int ChooseClosest(engine::Vec3 miner, std::span<const Candidate> sorted, float reachX, float reachZ,
                  bool pickaxeDependence, PickaxeTypes::Pickaxe held);

} // namespace MineRules
