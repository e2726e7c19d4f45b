/*
 * Decides whether a level is used up, and wins it if so. When the player enters the trigger with
 * an empty stack during play, AnythingLeftToDig moves a copy of his collision box along his track
 * in steps. Wherever that box overlaps the zone, ChoiceAt works out which crystal he would be
 * handed there. One hit is enough to keep the level going.
 */
#include "game/ui/LevelCompletion.h"

#include <cmath>
#include <limits>

#include "engine/anim/TrackFollower.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/OrientedBox.h"
#include "game/economy/Stacking.h"
#include "game/flow/GameManager.h"
#include "game/mining/Constants.h"
#include "game/mining/Gem.h"
#include "game/mining/MineManager.h"
#include "game/mining/Mineral.h"
#include "game/mining/PlayerController.h"
#include "game/mining/PlayerMovement.h"

using namespace engine;

ENGINE_DEFINE_TYPE(LevelCompletion, DependencyBehaviour)
{
    t.Field<&LevelCompletion::playerController>("playerController").Dependency();
    t.Field<&LevelCompletion::playerMovement>("playerMovement").Dependency();
    t.Field<&LevelCompletion::stacking>("stacking").Dependency();
    t.Field<&LevelCompletion::trackStep>("trackStep");
}

namespace {
// The crystal the zone would hand a miner standing at `at`: the closest one in
// reach (the earlier in the list of two as close), none if its mineral needs a
// better kind than his.
const Gem* ChoiceAt(const MineManager& zone, const PlayerController& miner, Vec3 at)
{
    const Gem* closest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const Ref<Gem>& ref : zone.gems) {
        const Gem* gem = ref.Get();
        if (!gem)
            continue;
        const Vec3 p = gem->GetTransform().Position();
        // Reach is a rectangle on the ground, and a crystal exactly at its edge is out. Height
        // plays no part here, though it does count in the distance below.
        if (std::abs(at.x - p.x) >= miner.mineDistanceX || std::abs(at.z - p.z) >= miner.mineDistanceZ)
            continue;
        const float d = (p - at).SqrLength();
        if (d < best) {
            best = d;
            closest = gem;
        }
    }
    // Only the closest crystal is tested against the pickaxe. If it needs kind 2 and the miner
    // holds kind 1, the answer is none, even with a kind 1 crystal a little farther off.
    if (closest && zone.pickaxeDependence && closest->mineral && closest->mineral->pickaxeUsed > miner.pickaxe)
        return nullptr;
    return closest;
}
} // namespace

bool LevelCompletion::AnythingLeftToDig() const
{
    const MineManager* zone = GetObject().GetComponent<MineManager>();
    const BoxCollider* zoneBox = GetObject().GetComponent<BoxCollider>();
    const PlayerController* miner = playerController.Get();
    const PlayerMovement* movement = playerMovement.Get();
    TrackFollower* track = movement ? movement->splineFollower.Get() : nullptr;
    const BoxCollider* minerBox = miner ? miner->GetObject().GetComponent<BoxCollider>() : nullptr;
    // A step of zero or less is refused here too, since the loop below would never reach the end
    // of the track with it.
    if (!zone || !zoneBox || !minerBox || !track || trackStep <= 0.0f)
        return true;
    const OrientedBox volume = zoneBox->WorldBox();
    const OrientedBox body = minerBox->WorldBox();
    const Vec3 standing = miner->GetTransform().Position();
    const float length = track->TrackLength();
    // Starts at 0 and stops short of the full length: a track of 2 units with a step of 0.5 is
    // tried at 0, 0.5, 1 and 1.5.
    for (float d = 0.0f; d < length; d += trackStep) {
        const Vec3 at = track->TrackPoint(d);
        OrientedBox there = body;
        // Keeps the box's offset from the miner's origin. Its size and rotation stay as they are
        // now, whatever way the track turns.
        there.center = body.center + (at - standing);
        if (Overlaps(volume, there) && ChoiceAt(*zone, *miner, at))
            return true;
    }
    return false;
}

void LevelCompletion::OnTriggerEnter(BoxCollider& other)
{
    if (!other.GetObject().CompareTag(Constants::Tags::Player) || !other.GetObject().GetComponent<PlayerController>())
        return;
    GameManager* game = gameManager.Get();
    const Stacking* stack = stacking.Get();
    // These cheap checks come before the walk along the track, which goes through the zone's
    // crystals at every overlapping place.
    if (!game || game->CurrentGameState() != GameState::InGame || !stack || !stack->gemList.empty())
        return;
    if (!AnythingLeftToDig())
        game->WinGame();
}
