#pragma once
// A mine zone: while the miner stands still inside it with room on his stack,
// it hands him the closest crystal within reach at every physics step, pulses
// that crystal and takes it off its list. It also lays crystals out from a
// list of minerals (an authoring step, not run in play).
//
// Public fields other components write:
//   gems       MineManager; Gem (a crystal or its divisible parent back home
//              after a cancelled flight); PlayerController (a crystal put
//              back after an aborted swing)
//   dirtTails  Gem (the trail of each flight)

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/economy/EconomyFwd.h"
#include "game/mining/EffectPool.h"
#include "game/mining/MineRules.h"

namespace engine {
class ParticleSystem;
class Transform;
class SceneObject;
} // namespace engine
class Activator;
class Gem;
class Mineral;
class PlayerController;

class MineManager : public ServiceDependencyBehaviour<MineManager> {
    ENGINE_OBJECT(MineManager)
public:
    // The layout generator: one row per mineral, in list order.
    void SpawnGems();
    // The crystal the zone would hand over now; re-sorts `gems`.
    Gem* GetClosestGem(PlayerController& target);

    void OnFirstFrame() override;
    void OnTriggerEnter(engine::BoxCollider& other) override;
    void OnTriggerStay(engine::BoxCollider& other) override;
    void OnTriggerLeave(engine::BoxCollider& other) override;

    // Dependencies
    engine::Ref<PlayerController> playerController;
    engine::Ref<Stacking> stacking;

    std::vector<Mineral*> minerals;               // the layout generator's input
    std::vector<engine::Ref<Gem>> gems;           // crystals that can still be mined here
    engine::Ref<Activator> activator;             // the zone's indicator
    engine::TemplateOf<engine::ParticleSystem> particle; // burst over a chosen crystal
    engine::Ref<engine::SceneObject> spawnPos;    // origin and parent of generated crystals
    bool pickaxeDependence = false;               // crystals need a good enough pickaxe
    int rawCount = 0;                             // rows laid so far
    std::vector<engine::Ref<engine::SceneObject>> dirtTails; // trails registered by flying crystals

private:
    // The bursts over chosen crystals, reused once they have ended. Built
    // with the level: at most three run at once in play (a burst shows
    // 0.1 s, its particles fade in under a second), one more to spare.
    static constexpr int BURST_COPIES = 4;
    EffectPool bursts;
    engine::Routine StartAnimation(engine::Ref<Gem> targetGem);
    int GetRandoms(const Mineral& gem);
    void LayStraightRow(const Mineral& m, engine::Vec3 base, int count);
    void LayRandomRow(const Mineral& m, engine::Vec3 base, int count, bool& previousRaised);
    Gem* LayCrystal(const Mineral& m, engine::Vec3 position);

    // Room in the lists and scratch below for `n` crystals and some more.
    void ReserveTracking(size_t n);
    bool TrackedMatchesList() const;
    void DropTracked(size_t i);
    void MergeTracked();
    void RefreshTracked(bool reread, bool recheck);

    // What the zone last learned of each entry of `gems`, in the same order
    // (see GetClosestGem), and what the world looked like then.
    std::vector<engine::ObjectHandle> trackedGems;
    std::vector<engine::Transform*> trackedTransforms; // watched, one watch per entry
    std::vector<engine::Vec3> trackedPositions;
    bool tracking = false;
    uint64_t seenWrites = 0;
    uint64_t seenDestroyed = 0;
    engine::Vec3 seenFrom;

    // Reused every physics step, so that choosing allocates nothing.
    std::vector<MineRules::DistanceKey> keyScratch;
    std::vector<MineRules::Candidate> candidateScratch;
    std::vector<engine::Ref<Gem>> gemScratch;
    std::vector<engine::ObjectHandle> handleScratch;
    std::vector<engine::Transform*> transformScratch;
    std::vector<engine::Vec3> positionScratch;
};
