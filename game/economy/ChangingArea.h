#pragma once
// The selling area and the coin balance. While the miner stands still inside,
// the crystals jump one by one from the top of his stack into the cart; when
// the last is in (or he walks off) the cart rolls out and back and the
// crystals in it turn into money bundles. It also keeps the balance: every
// collected bundle adds to the stored money, every purchase takes from it.
//
// Public fields other components write: none. moneyCount changes only
// through AddMoney (PlayerController, on a collected bundle) and RemoveMoney
// (UpgradePub, on a purchase); UpgradePub reads it, TutorialManager reads
// moneyDeployed and bundlesMade.

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"
#include "engine/tween/Tween.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/mining/MiningFwd.h"

namespace engine {
class ParticleSystem;
class SceneObject;
} // namespace engine
class Money;
class SoundAssetManager;
class Stacking;
class UiManager;

class ChangingArea : public ServiceDependencyBehaviour<ChangingArea> {
    ENGINE_OBJECT(ChangingArea)
public:
    ChangingArea();
    ~ChangingArea() override;

    // A collected bundle's value.
    void AddMoney(int value);
    // A purchase's price; the balance keeps the fraction, the store does not.
    void RemoveMoney(float value);
    // A bundle whose flight to the counter has ended: switched off and kept
    // for a later sale when it is one of this area's (true); false for any
    // other, which the caller destroys.
    bool ReturnBundle(Money& bundle);

    void OnFirstFrame() override;
    void OnTriggerEnter(engine::BoxCollider& other) override;
    void OnTriggerStay(engine::BoxCollider& other) override;
    void OnTriggerLeave(engine::BoxCollider& other) override;

    // Dependencies
    engine::Ref<SoundAssetManager> soundAssets;
    engine::Ref<UiManager> dUiManager;
    engine::Ref<PlayerController> dPlayerController;

    engine::TemplateRef money;                      // one money bundle (carries Money)
    engine::Ref<engine::SceneObject> gemCart;       // the cart on the rails
    engine::Ref<Activator> activator;               // the zone's indicator
    engine::Ref<engine::SceneObject> moneySpawnPos; // where bundles appear
    std::vector<engine::Ref<engine::SceneObject>> gemEntryPos; // landing points in the cart
    engine::Ref<engine::SceneObject> gemParent;     // parent of the crystals in the cart
    float cartSpeed = 5.0f;                         // seconds of one trip, and the wait before the sale
    engine::TemplateOf<engine::ParticleSystem> intoCartParticle;
    engine::Tween path;                             // the cart's trip, while it runs
    std::vector<engine::Ref<engine::SceneObject>> pathPoints; // rail waypoints
    float moneyCount = 0.0f;                        // the balance the game works with
    std::vector<engine::Vec3> pathVectors;          // world positions of the waypoints
    bool isUnloading = false;
    engine::Ref<Gem> curGem;                        // the crystal that jumped last
    bool moneyDeployed = false;                     // a bundle lies uncollected
    // Bundles made since the scene loaded. A bundle picked up at once clears
    // moneyDeployed before anyone polling it looks; this count still moves.
    int bundlesMade = 0;

private:
    engine::Routine UnloadCrystals(engine::Ref<Stacking> playerStacking);
    engine::Routine DestroyGem();
    void CrystalInCart(engine::Ref<Stacking> playerStacking);
    void CheckForRaw(Stacking& playerStacking);
    void InstanceMoney(int value);
    // A bundle at `at` as a new copy of the template would be: an idle one
    // of the pool, else a new one; null when none can be built.
    engine::SceneObject* TakeBundle(engine::Vec3 at);
    int Multiplier() const;

    engine::Tween cartJump; // the crystal in the air to the cart, while it flies
    // The puffs of crystals dropping into the cart, reused once ended, built
    // with the level: a crystal jumps every few tenths of a second and its
    // puff runs up to five seconds, so up to three run at once in the bot's
    // play; one more to spare.
    static constexpr int PUFF_COPIES = 4;
    std::unique_ptr<EffectPool> cartPuffs;
    // The money bundles, built with the level and reused once their flight
    // to the counter has ended. One sale makes at most ten and the miner
    // collects them before the next; a few more for bundles still flying.
    static constexpr int BUNDLE_COPIES = 12;
    struct Bundle;
    std::vector<Bundle> bundles; // by creation
    void BuildBundles();
    // The stack and the crystal of that jump, for its landing callback (kept
    // here so the callback captures only the area and fits its own storage).
    engine::Ref<Stacking> cartJumpStack;
    engine::Ref<Gem> cartJumpGem;
    std::vector<int> valueScratch;
    std::vector<int> bundleScratch;
};
