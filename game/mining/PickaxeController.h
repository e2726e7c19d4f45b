#pragma once
// The pickaxe model in the miner's hand. A head or handle upgrade grows the
// part with a short pop (twice its size, then its new size), followed by a
// sparkle and a plus-one effect.

#include "engine/core/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Sequence.h"

namespace engine {
class ParticleSystem;
class SceneObject;
} // namespace engine
class Pickaxe;

class PickaxeController : public engine::Component {
    ENGINE_OBJECT(PickaxeController)
public:
    // Each call adds level x scaleMultiplier to the part's current scale; a
    // running growth of the same part is first completed.
    void RescaleTopPart();
    void RescaleBotPart();

    void OnFirstFrame() override;

    engine::Ref<engine::SceneObject> topPart;   // the head
    engine::Ref<engine::SceneObject> botPart;   // the handle
    Pickaxe* pickaxeSetter = nullptr;           // the asset whose levels drive the growth
    engine::Ref<engine::SceneObject> botParent; // anchor `botPoint` follows
    engine::Ref<engine::SceneObject> topPoint;  // anchor the head follows
    engine::Ref<engine::SceneObject> botPoint;  // handle anchor
    engine::Ref<engine::ParticleSystem> updateParticle; // sparkle at the end of a growth
    engine::Ref<engine::ParticleSystem> plusOne;        // its object comes on 0.5 s after the first frame
    engine::Sequence topScaleSequence;
    engine::Sequence botScaleSequence;
    engine::Vec3 newTopScale;
    engine::Vec3 newBotScale;

private:
    engine::Routine ActiveParticle();
    void FollowTopPoint();
    void FollowBotParent();
    void PlayEffects();
};
