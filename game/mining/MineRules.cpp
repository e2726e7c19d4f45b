#include "game/mining/MineRules.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace MineRules {

void SortByDistance(Vec3 from, std::span<const Vec3> positions, std::vector<DistanceKey>& keys)
{
    keys.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        keys[i] = {Vec3::Distance(from, positions[i]), static_cast<int>(i)};
    // std::sort does not allocate (std::stable_sort would); the index as the
    // second key makes the order stable.
    std::sort(keys.begin(), keys.end(), [](const DistanceKey& a, const DistanceKey& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.index < b.index);
    });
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
