/*
 * Grows the head or the handle of the held model with a two-step scale tween and keeps the parts
 * joined while it runs. A rescale finishes the part's running sequence, reads the level from the
 * pickaxe asset, derives the target from the current scale and starts a new sequence. That
 * sequence's updates move parts to their anchors, and its completion fixes the final scale and
 * plays the effects. The new level must therefore be stored before the call.
 */
#include "game/mining/PickaxeController.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "game/mining/Pickaxe.h"

using namespace engine;

ENGINE_DEFINE_TYPE(PickaxeController, engine::Component)
{
    t.Field<&PickaxeController::topPart>("topPart");
    t.Field<&PickaxeController::botPart>("botPart");
    t.Field<&PickaxeController::pickaxeSetter>("pickaxeSetter");
    t.Field<&PickaxeController::botParent>("botParent");
    t.Field<&PickaxeController::topPoint>("topPoint");
    t.Field<&PickaxeController::botPoint>("botPoint");
    t.Field<&PickaxeController::updateParticle>("updateParticle");
    t.Field<&PickaxeController::plusOne>("plusOne");
    t.Field<&PickaxeController::newTopScale>("newTopScale").Private().RunTime();
    t.Field<&PickaxeController::newBotScale>("newBotScale").Private().RunTime();
    t.Method<&PickaxeController::RescaleTopPart>("RescaleTopPart");
    t.Method<&PickaxeController::RescaleBotPart>("RescaleBotPart");
}

void PickaxeController::OnFirstFrame()
{
    // A growth started before this first frame (levels carried over to a new
    // kind are grown at once) stays the one a later growth completes first;
    // losing it would start that growth from a mid-pop scale.
    if (!topScaleSequence.IsActive())
        topScaleSequence = Tweens::NewSequence();
    if (!botScaleSequence.IsActive())
        botScaleSequence = Tweens::NewSequence();
    StartRoutine(ActiveParticle());
}

// Resolves the effect only after the wait, since it may have been destroyed in that half second.
Routine PickaxeController::ActiveParticle()
{
    co_await WaitSeconds{0.5f};
    if (ParticleSystem* effect = plusOne.Get())
        effect->GetObject().SetActive(true);
}

// Copies only the anchor's world position; the head keeps its own rotation and scale. If either
// object is missing, nothing moves.
void PickaxeController::FollowTopPoint()
{
    SceneObject* head = topPart.Get();
    SceneObject* anchor = topPoint.Get();
    if (head && anchor)
        head->GetTransform().SetPosition(anchor->GetTransform().Position());
}

void PickaxeController::FollowBotParent()
{
    SceneObject* point = botPoint.Get();
    SceneObject* anchor = botParent.Get();
    if (point && anchor)
        point->GetTransform().SetPosition(anchor->GetTransform().Position());
}

void PickaxeController::PlayEffects()
{
    if (ParticleSystem* effect = updateParticle.Get())
        effect->Play();
    if (ParticleSystem* effect = plusOne.Get())
        effect->Play();
}

void PickaxeController::RescaleTopPart()
{
    SceneObject* head = topPart.Get();
    if (!head || !pickaxeSetter)
        return;
    // Completing comes before newTopScale is overwritten, because the old completion callback
    // applies that member. The scale read below is then a finished size and not one from the
    // middle of a pop.
    if (topScaleSequence.IsActive())
        topScaleSequence.Complete(true);
    topScaleSequence = Tweens::NewSequence();
    const int level = pickaxeSetter->GetTopIndex();
    const Vec3 s = head->GetTransform().LocalScale();
    // Growth adds up over calls: with a multiplier of 0.1, a head at 1.0 goes to 1.1 at level 1,
    // and the call for level 2 takes it from there to 1.3, popping through 2.2.
    newTopScale = s + Vec3::One() * (static_cast<float>(level) * pickaxeSetter->scaleMultiplier);
    topScaleSequence.Append(Tweens::Scale(head->GetTransform(), s * 2.0f, 0.25f))
        .Append(Tweens::Scale(head->GetTransform(), newTopScale, 0.25f));
    topScaleSequence.SetOwner(this)
        .OnUpdate([this] { FollowTopPoint(); })
        .OnComplete([this] {
            // Set outright, so the next call builds on exactly this scale.
            if (SceneObject* part = topPart.Get())
                part->GetTransform().SetLocalScale(newTopScale);
            FollowTopPoint();
            PlayEffects();
        });
}

void PickaxeController::RescaleBotPart()
{
    SceneObject* handle = botPart.Get();
    if (!handle || !pickaxeSetter)
        return;
    if (botScaleSequence.IsActive())
        botScaleSequence.Complete(true);
    botScaleSequence = Tweens::NewSequence();
    const int level = pickaxeSetter->GetBotIndex();
    const Vec3 s = handle->GetTransform().LocalScale();
    // Only Y grows, so the handle gets longer but not thicker, while the pop still doubles all
    // three axes. From (1, 1, 1) at level 2 with a multiplier of 0.1 it passes (2, 2, 2) and
    // settles at (1, 1.2, 1).
    newBotScale = s + Vec3{0, 1, 0} * (static_cast<float>(level) * pickaxeSetter->scaleMultiplier);
    botScaleSequence.Append(Tweens::Scale(handle->GetTransform(), s * 2.0f, 0.25f))
        .Append(Tweens::Scale(handle->GetTransform(), newBotScale, 0.25f));
    botScaleSequence.SetOwner(this)
        .OnUpdate([this] {
            // The head is moved here too, so that it stays on its anchor if the handle's growth
            // shifts that anchor.
            FollowTopPoint();
            FollowBotParent();
        })
        .OnComplete([this] {
            if (SceneObject* part = botPart.Get())
                part->GetTransform().SetLocalScale(newBotScale);
            FollowTopPoint();
            FollowBotParent();
            PlayEffects();
        });
}
