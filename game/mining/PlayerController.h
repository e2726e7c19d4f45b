#pragma once
// The miner: swings at the crystal the mine zone hands over, mines it at the
// end of the swing and gives it up if the player walks mid-swing; holds the
// current pickaxe kind, its asset, the model in hand and the reach its levels
// give; collects money bundles; moves the camera to the shop and back.
//
// Public fields other components write (keep this list true when you add a
// writer; the roads they travel are in docs/gameplay-roads.md):
//   isMoving       PlayerMovement (the only writer)
//   isMining       PlayerController; Gem (cleared when a crystal lands, its
//                  flight is cancelled or it cannot be mined)
//   mineTween      PlayerController; Gem::CancelPickUp kills it
//   pickaxeSetter  UpgradePub (the held kind's asset)
//   upgradeMade    PlayerController sets it; TutorialManager clears it
//   pickaxe, mineDistanceX/Z, isInZoom: PlayerController only

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/economy/EconomyFwd.h"
#include "game/mining/PickaxeTypes.h"

namespace engine {
class Animator;
class RigBuilder;
class SceneObject;
} // namespace engine
class Gem;
class MineManager;
class Pickaxe;
class SoundAssetManager;

class PlayerController : public ServiceDependencyBehaviour<PlayerController> {
    ENGINE_OBJECT(PlayerController)
public:
    // Turns to the crystal over `miningTime`, then mines it.
    void MineClosestGem(Gem* closestGem);
    // Puts a copy of `pickaxeSetter`'s model in the hand and stores the kind.
    // Started by the shop on its own component.
    engine::Routine UpdatePickaxe();
    // Sets the reach from the stored levels and rescales head and/or handle.
    engine::Routine ResizePickaxe(bool top, bool bot);
    // The camera to the shop's viewpoint, looking at the miner; and back.
    void CamReposition();
    void ReturnCam();

    void OnFirstFrame() override;
    void OnTriggerEnter(engine::BoxCollider& other) override;

    // Dependencies
    engine::Ref<SoundAssetManager> soundAssets;
    engine::Ref<ChangingArea> dChangingArea;
    engine::Ref<MineManager> mineManager;
    engine::Ref<UpgradePub> upgradePub;

    engine::Ref<engine::Animator> anim;               // the miner's animator
    engine::Ref<engine::RigBuilder> wobbleController; // the stack's rig; layer 0 is off during a swing
    float miningTime = 0.5f;                          // seconds of one swing
    float mineDistanceX = 1.0f;                       // reach along world X
    float mineDistanceZ = 1.0f;                       // reach along world Z
    PickaxeTypes::Pickaxe pickaxe = PickaxeTypes::Pickaxe::Stone;
    Pickaxe* pickaxeSetter = nullptr;                 // set by the shop
    engine::Ref<engine::SceneObject> pickaxePos;      // hand anchor
    // Cam Settings
    engine::Ref<engine::SceneObject> cam;             // the camera moved to the shop view
    engine::Ref<engine::SceneObject> camPos;          // the shop viewpoint
    float camSpeed = 5.0f;                            // units per second; the way back turns at twice this in degrees
    engine::Vec3 cashedCamRot;                        // camera rotation before the last move to the shop
    engine::Vec3 cashedCamPos;                        // camera's local position on the first frame
    engine::Ref<engine::SceneObject> curPick;         // the model in hand
    bool isMoving = false;
    bool isMining = false;
    bool isInZoom = false;                            // cleared when the camera is back
    engine::Tween mineTween;                          // the current swing
    engine::Tween camTween;                           // the move to the shop view
    bool upgradeMade = false;

private:
    void SetMiningAnimSpeed(float multiplier);
    void AbortSwing(const engine::Ref<Gem>& gem);
    void SetRigLayer(bool active);
    void SetMineFlag(bool value);
};
