/*
 * Runs the miner's swing at a crystal, his money pickup, changes and upgrades of his pickaxe, and
 * the shop camera. A swing is a single LookAt tween whose callbacks switch the mining animation,
 * watch for movement and tell the crystal it was mined. UpdatePickaxe creates the held model that
 * ResizePickaxe grows, so after a change of kind it has to come first. CamReposition records the
 * rotation that ReturnCam goes back to, so those two are called in that order.
 */
#include "game/mining/PlayerController.h"

#include "engine/core/Log.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RigBuilder.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/persist/PreferenceStore.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/tween/Tweens.h"
#include "game/audio/Feedback.h"
#include "game/audio/SoundAssetManager.h"
#include "game/economy/ChangingArea.h"
#include "game/economy/Money.h"
#include "game/economy/UpgradePub.h"
#include "game/mining/Constants.h"
#include "game/mining/Gem.h"
#include "game/mining/MineManager.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PickaxeController.h"

using namespace engine;

ENGINE_DEFINE_TYPE(PlayerController, ServiceDependencyBehaviour<PlayerController>)
{
    t.Field<&PlayerController::soundAssets>("soundAssets").Dependency();
    t.Field<&PlayerController::dChangingArea>("dChangingArea").Dependency();
    t.Field<&PlayerController::mineManager>("mineManager").Dependency();
    t.Field<&PlayerController::upgradePub>("upgradePub").Dependency();
    t.Field<&PlayerController::anim>("anim");
    t.Field<&PlayerController::wobbleController>("wobbleController");
    t.Field<&PlayerController::miningTime>("miningTime");
    t.Field<&PlayerController::mineDistanceX>("mineDistanceX");
    t.Field<&PlayerController::mineDistanceZ>("mineDistanceZ");
    t.Field<&PlayerController::pickaxe>("pickaxe").RunTime();
    t.Field<&PlayerController::pickaxeSetter>("pickaxeSetter").RunTime();
    t.Field<&PlayerController::pickaxePos>("pickaxePos");
    t.Field<&PlayerController::cam>("cam");
    t.Field<&PlayerController::camPos>("camPos");
    t.Field<&PlayerController::camSpeed>("camSpeed");
    t.Field<&PlayerController::cashedCamRot>("cashedCamRot").Private().RunTime();
    t.Field<&PlayerController::cashedCamPos>("cashedCamPos").Private().RunTime();
    t.Field<&PlayerController::curPick>("curPick").Hidden().RunTime();
    t.Field<&PlayerController::isMoving>("isMoving").Hidden().RunTime();
    t.Field<&PlayerController::isMining>("isMining").Hidden().RunTime();
    t.Field<&PlayerController::isInZoom>("isInZoom").Hidden().RunTime();
    t.Field<&PlayerController::upgradeMade>("upgradeMade").Hidden().RunTime();
    t.Method<&PlayerController::CamReposition>("CamReposition");
    t.Method<&PlayerController::ReturnCam>("ReturnCam");
}

void PlayerController::OnFirstFrame()
{
    // Kept in the camera's parent's space: the camera can ride a follow rig,
    // and the way back must end where the rig is then, not where it started.
    if (SceneObject* c = cam.Get())
        cashedCamPos = c->GetTransform().LocalPosition();
    // A store without this key gives 0, which is Stone.
    pickaxe = static_cast<PickaxeTypes::Pickaxe>(
        PreferenceStore::Shared().GetInt(Constants::PreferenceKeys::PickaxeIndex, 0));
    // Scales the animation to the length of the swing: a miningTime of 0.5 s gives a multiplier of
    // 2. The test keeps a zero time out of the division.
    if (miningTime > 0.0f)
        SetMiningAnimSpeed(1.0f / miningTime);
}

void PlayerController::SetMiningAnimSpeed(float multiplier)
{
    if (Animator* a = anim.Get())
        a->SetFloat(Constants::Animation::Floats::MiningSpeedMultiplier, multiplier);
}

void PlayerController::SetMineFlag(bool value)
{
    if (Animator* a = anim.Get())
        a->SetBool(Constants::Animation::Booleans::Mine, value);
}

// Works on layer 0 only, and checks the count first because a rig without layers has no such
// index.
void PlayerController::SetRigLayer(bool active)
{
    RigBuilder* rig = wobbleController.Get();
    if (rig && rig->LayerCount() > 0)
        rig->SetLayerActive(0, active);
}

// Turns the miner to the crystal over miningTime and mines it when the turn completes. A null
// crystal leaves all state untouched. The rig layer is off for the length of the swing, and both
// ways out, completion and AbortSwing, turn it on again.
void PlayerController::MineClosestGem(Gem* closestGem)
{
    if (!closestGem)
        return;
    isMining = true;
    SetRigLayer(false);
    const Vec3 target = closestGem->GetTransform().Position();
    // Takes the miner's own height, so he turns about the vertical axis and does not tilt toward a
    // crystal lying lower or higher.
    const Vec3 point{target.x, GetTransform().Position().y, target.z};
    // The callbacks hold a reference and not the raw pointer, and look the crystal up again each
    // time, as it may be destroyed during the swing.
    Ref<Gem> gem = closestGem;
    mineTween = Tweens::LookAt(GetTransform(), point, miningTime)
                    .SetEase(Ease::Linear)
                    .SetOwner(this)
                    .OnStart([this] { SetMineFlag(true); })
                    .OnUpdate([this, gem] {
                        // Movement is polled on each update of the tween, so a swing is dropped at
                        // the first update after the miner starts to move.
                        if (isMoving)
                            AbortSwing(gem);
                    })
                    .OnComplete([this, gem] {
                        SetMineFlag(false);
                        if (Gem* g = gem.Get())
                            g->GotMined();
                        Feedback::Vibrate();
                        if (soundAssets)
                            Feedback::Play(soundAssets->gemSoundAsset.mine);
                        SetRigLayer(true);
                    });
}

// Ends a swing the miner walked away from: the animation and rig are restored, the pickup is
// cancelled, and the crystal returns to the zone's list. It is called from within the update of
// mineTween itself.
void PlayerController::AbortSwing(const Ref<Gem>& gem)
{
    SetMineFlag(false);
    SetRigLayer(true);
    Gem* g = gem.Get();
    if (g) {
        g->CancelPickUp();
        // With its DragTween still active, the crystal is not listed here, and isMining and
        // mineTween stay as they are.
        if (g->DragTween.IsActive())
            return;
    }
    SetMineFlag(false);
    isMining = false;
    // The zone took the crystal off its list when handing it over, so without this it could not be
    // chosen again. A destroyed crystal is not put back.
    if (g)
        if (MineManager* zone = mineManager.Get())
            zone->gems.push_back(gem);
    // Killed last: `gem` refers to the copy held by this tween's own callback, so its uses come
    // before. Ending the tween also stops further updates from listing the crystal a second time.
    mineTween.Kill();
}

void PlayerController::OnTriggerEnter(BoxCollider& other)
{
    SceneObject& object = other.GetObject();
    if (!object.CompareTag(Constants::Tags::Money))
        return;
    // The tag alone is not enough, since the amount to credit is read from the component.
    Money* bundle = object.GetComponent<Money>();
    if (!bundle) {
        Log::Warning(&object, "is tagged Money but carries no Money component; nothing is credited");
        return;
    }
    if (ChangingArea* area = dChangingArea.Get())
        area->AddMoney(bundle->value);
    if (soundAssets)
        Feedback::Play(soundAssets->changeSoundAsset.cash);
}

// Takes on the kind in pickaxeSetter: swaps the model in the hand, refreshes the shop and stores
// the kind for the next run. Without a pickaxeSetter the current kind and model stay, and the rest
// still runs.
Routine PlayerController::UpdatePickaxe()
{
    upgradeMade = true;
    if (pickaxeSetter) {
        pickaxe = pickaxeSetter->pickaxeUsed;
        if (SceneObject* old = curPick.Get())
            Destroy(old);
        // Cleared before the new model is made, so a kind without a model leaves an empty hand and
        // not a reference to the destroyed one.
        curPick = nullptr;
        if (const SceneTemplate* model = pickaxeSetter->visual.asset) {
            SceneObject* anchor = pickaxePos.Get();
            curPick = anchor ? model->Instantiate(anchor->GetTransform()) : model->Instantiate();
        } else {
            Log::Warning(this, "pickaxe \"{}\" has no model to hold", pickaxeSetter->Name());
        }
    }
    if (UpgradePub* shop = upgradePub.Get())
        shop->UpdateUIElements();
    if (soundAssets)
        Feedback::Play(soundAssets->updateSoundAsset.updateSound);
    PreferenceStore::Shared().SetInt(Constants::PreferenceKeys::PickaxeIndex, static_cast<int>(pickaxe));
    // All the work is done before this point; the wait only delays the end of the routine for
    // whoever waits on it.
    co_await WaitSeconds{0.1f};
}

// Applies the stored levels of the chosen parts: the head sets the reach along Z, the handle the
// reach along X. The reach changes even when no model is held; only the growth needs one.
Routine PlayerController::ResizePickaxe(bool top, bool bot)
{
    upgradeMade = true;
    PickaxeController* model = nullptr;
    if (SceneObject* held = curPick.Get())
        model = held->GetComponent<PickaxeController>();
    if (Pickaxe* kind = pickaxeSetter) {
        if (top) {
            const int level = kind->GetTopIndex();
            // Level 0 means no upgrade yet, so the reach and the scale stay as they are.
            if (level != 0) {
                // Level 1 uses entry 0. With radii {1.5, 2.0}, level 2 sets mineDistanceZ to 2.0,
                // while level 3 has no entry and keeps the old reach, though the model still
                // grows. The sign is tested before the cast, so a negative level never becomes an
                // index.
                if (level > 0 && static_cast<size_t>(level) <= kind->pickaxeRadius.size())
                    mineDistanceZ = kind->pickaxeRadius[static_cast<size_t>(level - 1)];
                else
                    Log::Warning(this, "pickaxe \"{}\" has no pickaxeRadius entry for head level {}; the reach is kept",
                                 kind->Name(), level);
                if (model)
                    model->RescaleTopPart();
            }
        }
        if (bot) {
            const int level = kind->GetBotIndex();
            if (level != 0) {
                if (level > 0 && static_cast<size_t>(level) <= kind->pickaxeRange.size())
                    mineDistanceX = kind->pickaxeRange[static_cast<size_t>(level - 1)];
                else
                    Log::Warning(this,
                                 "pickaxe \"{}\" has no pickaxeRange entry for handle level {}; the reach is kept",
                                 kind->Name(), level);
                if (model)
                    model->RescaleBotPart();
            }
        }
    }
    if (UpgradePub* shop = upgradePub.Get()) {
        shop->UpdateUIElements();
        shop->SwitchDisplayVisual();
    }
    if (soundAssets)
        Feedback::Play(soundAssets->updateSoundAsset.updateSound);
    co_await WaitSeconds{0.1f};
}

void PlayerController::CamReposition()
{
    SceneObject* c = cam.Get();
    SceneObject* view = camPos.Get();
    if (!c || !view)
        return;
    // Read on every visit, before the tween below starts turning the camera. Unlike the cached
    // position, this rotation is in world space.
    cashedCamRot = c->GetTransform().EulerAngles();
    Ref<SceneObject> camera = c;
    // Kept alive when done, so the one of the last visit goes first: a tween
    // per shop visit would otherwise pile up for the rest of the game.
    camTween.Kill();
    // camSpeed is a speed and not a duration: at 5, a view 10 units away is reached in 2 seconds.
    // The target is the view's position at the time of the call.
    camTween = Tweens::Move(c->GetTransform(), view->GetTransform().Position(), camSpeed)
                   .SetSpeedBased()
                   .SetEase(Ease::Linear)
                   .SetAutoKill(false)
                   .SetOwner(this)
                   .OnUpdate([this, camera] {
                       // Aims one unit above the miner's position, again on each update, so he
                       // stays in the centre while the camera travels.
                       if (SceneObject* moved = camera.Get())
                           moved->GetTransform().LookAt(GetTransform().Position() + Vec3{0, 1, 0});
                   });
}

void PlayerController::ReturnCam()
{
    SceneObject* c = cam.Get();
    if (!c)
        return;
    // A move to the shop view that has not arrived yet would outlast the
    // way back and leave the camera in the close-up, facing the miner.
    camTween.Kill();
    // Shortest turns through the smaller angle: from 350 to 10 degrees it goes 20 forward and not
    // 340 back.
    Tweens::Rotate(c->GetTransform(), cashedCamRot, 2.0f * camSpeed, RotateMode::Shortest)
        .SetSpeedBased()
        .SetEase(Ease::Linear);
    // Runs beside the rotation, in the parent's space as the position was cached. isInZoom is
    // cleared when this move arrives, whether or not the rotation has finished.
    Tweens::LocalMove(c->GetTransform(), cashedCamPos, camSpeed)
        .SetSpeedBased()
        .SetEase(Ease::Linear)
        .SetOwner(this)
        .OnComplete([this] { isInZoom = false; });
}
