#pragma once
// One crystal lying in the mine zone, or a fragment broken off one. Mined, it
// gives itself (or, when divisible, a fresh fragment) to the stack, flies
// over the miner's feet to its slot and, on landing, takes the stack's look
// and moves the mining chain on. If the miner walks while it flies, it jumps
// back to where it lay and becomes minable again.
//
// Public fields other components write: none. Read elsewhere: DragTween
// (PlayerController, to tell a flight from a swing), mineral, jumpPower,
// tweenTime and jumpEase (Stacking, ChangingArea).

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/core/DependencyBehaviour.h"
#include "game/economy/EconomyFwd.h"

namespace engine {
class SceneObject;
}
class MineManager;
class Mineral;
class PlayerController;
class SoundAssetManager;
class UnifiedRenderer;

class Gem : public DependencyBehaviour {
    ENGINE_OBJECT(Gem)
public:
    Gem();
    ~Gem() override;

    // The miner's swing at this crystal ended.
    void GotMined();
    // The stack sends the crystal (or its current fragment) to a slot; centre
    // slots count as right.
    void MoveToPoint(engine::Vec3 position, bool isRight);
    // Sends a flying crystal back to where it lay; does nothing unless a
    // flight is running.
    void CancelPickUp();
    // The zone's pulse when it chooses the crystal: up to 1.7 times its
    // resting scale and back. Nothing once the crystal is on its way to the
    // stack; a flight ends a running pulse at the resting scale.
    void Pulse();

    // The colour a crystal takes on the stack: its own hue and brightness at
    // saturation 0.9, opaque; brightness above 1 (HDR colours) is kept.
    static engine::Color StackColor(engine::Color color);

    void OnFirstFrame() override;

    // A fragment of this crystal that is done with (sold, or sent back and
    // landed where it lay): switched off, out of its parent, and kept for
    // this crystal's next mining (true). False for any other crystal or
    // fragment, which the caller destroys.
    bool ReturnFragment(Gem& piece);
    // Fragments kept by this crystal, in use or idle.
    int KeptFragments() const;

    // Dependencies
    engine::Ref<SoundAssetManager> soundAssets;
    engine::Ref<PlayerController> dPlayerController;
    engine::Ref<Stacking> stacking;
    engine::Ref<MineManager> mineManager;

    Mineral* mineral = nullptr;                  // the crystal's kind
    float tweenTime = 0.5f;                      // seconds of the flight, the jump back and the shrink
    float jumpPower = 1.0f;                      // height of the jump back (and into the cart)
    engine::Ease jumpEase = engine::Ease::Linear;
    engine::Ref<UnifiedRenderer> unifiedRenderer; // may be absent: no recolouring
    float dirtLifeTime = 1.0f;                   // seconds a dirt trail lives
    std::vector<engine::Ref<engine::SceneObject>> oldParticles; // shown while lying in the zone
    std::vector<engine::Ref<engine::SceneObject>> newParticles; // shown on the stack
    bool difragmentable = false;                 // yields one fragment per mining
    engine::TemplateOf<Gem> fragment;            // template of the fragments
    int fragmentCount = 0;                       // fragments still to land
    std::vector<engine::Ref<engine::SceneObject>> visualParts; // one hidden per mining

    engine::Tween DragTween;  // the current flight to the stack
    engine::Tween ScaleTween; // the current in-flight shrink
    engine::Tween PulseTween; // the zone's pulse, either half
    engine::Vec3 restScale = engine::Vec3::One(); // local scale on the first frame
    engine::Vec3 cashedPos;   // resting place, taken on the first frame
    engine::Ref<engine::SceneObject> cashedParent; // parent on the first frame
    engine::Ref<engine::SceneObject> dirtTrail;    // trail of the current flight; nothing fills it in play
    engine::Ref<Gem> currentFragment;              // the fragment made last
    std::vector<engine::Ref<Gem>> fragments;       // made and neither landed nor sent back
    engine::Ref<Gem> mainCrystal;                  // a fragment's crystal
    bool isFragment = false;

private:
    void SetSide(bool isRight);
    void AfterStackChanges();
    void GetStackVisuals();
    void ConfigureTrail(engine::Vec3 target);
    void EndTrail();
    engine::Routine WaitForLifeTime();
    // The sent-back crystal has landed where it lay.
    void OnLandedHome();
    // Lets the miner choose again after a mining that could not go on.
    void FreeMiner();
    bool IsLarge() const;

    // The fragments of a divisible crystal, built on its first frame (one per
    // piece it holds: a piece lands, or is sent back home, before the next
    // is mined) and reused once sold or sent back.
    struct Piece;
    struct Pieces;
    std::unique_ptr<Pieces> pieces;
    void BuildFragments();
    // A fragment at `at` as a new copy of the template would be: an idle
    // one, else a new one; null when none can be built.
    Gem* TakeFragment(engine::Vec3 at);

    // A flight reacts to the miner walking once, however many updates follow.
    bool flightReacted = false;
    // Where the current flight starts, over the miner's feet (read by its
    // start callback, which captures only the crystal).
    engine::Vec3 flightGround;
    // Given to the stack and not sent back home since.
    bool pickedUp = false;
};
