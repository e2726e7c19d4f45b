#include "game/economy/ChangingArea.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/tween/Tweens.h"
#include "game/audio/Feedback.h"
#include "game/audio/SoundAssetManager.h"
#include "game/economy/Money.h"
#include "game/economy/SaleRules.h"
#include "game/economy/Stacking.h"
#include "game/mining/Activator.h"
#include "game/mining/Constants.h"
#include "game/mining/EffectPool.h"
#include "game/mining/Gem.h"
#include "game/mining/Mineral.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PlayerController.h"
#include "game/persistence/InternalAppData.h"
#include "game/ui/UiManager.h"

using namespace engine;

ENGINE_DEFINE_TYPE(ChangingArea, ServiceDependencyBehaviour<ChangingArea>)
{
    t.Field<&ChangingArea::soundAssets>("soundAssets").Dependency();
    t.Field<&ChangingArea::dUiManager>("dUiManager").Dependency();
    t.Field<&ChangingArea::dPlayerController>("dPlayerController").Dependency();
    t.Field<&ChangingArea::money>("money");
    t.Field<&ChangingArea::gemCart>("gemCart");
    t.Field<&ChangingArea::activator>("activator");
    t.Field<&ChangingArea::moneySpawnPos>("moneySpawnPos");
    t.Field<&ChangingArea::gemEntryPos>("gemEntryPos");
    t.Field<&ChangingArea::gemParent>("gemParent");
    t.Field<&ChangingArea::cartSpeed>("cartSpeed");
    t.Field<&ChangingArea::intoCartParticle>("intoCartParticle");
    t.Field<&ChangingArea::pathPoints>("pathPoints");
    t.Field<&ChangingArea::moneyCount>("moneyCount").RunTime();
    t.Field<&ChangingArea::pathVectors>("pathVectors").Private().RunTime();
    t.Field<&ChangingArea::isUnloading>("isUnloading").Private().RunTime();
    t.Field<&ChangingArea::curGem>("curGem").Private().RunTime();
    t.Field<&ChangingArea::moneyDeployed>("moneyDeployed").RunTime();
    t.Field<&ChangingArea::bundlesMade>("bundlesMade").RunTime();
}

struct ChangingArea::Bundle {
    BuiltCopy built;
    Ref<Money> money;
    bool out = false;   // lying in the area or flying to the counter
    double back = -1.0; // the physics time it came back at
};

void ChangingArea::OnFirstFrame()
{
    const int stored = InternalAppData::CurrentMoney();
    moneyCount = static_cast<float>(stored);
    if (UiManager* ui = dUiManager.Get())
        ui->OnCoinsUpdate(static_cast<float>(stored));
    for (const auto& point : pathPoints)
        if (SceneObject* p = point.Get())
            pathVectors.push_back(p->GetTransform().Position());
    // What the sales of play will show, built now, after the scene's own
    // objects, rather than in the frames of play.
    cartPuffs = std::make_unique<EffectPool>();
    if (intoCartParticle.asset)
        cartPuffs->Fill(*intoCartParticle.asset, PUFF_COPIES);
    BuildBundles();
}

void ChangingArea::BuildBundles()
{
    if (!money.asset)
        return;
    const Vec3 at = moneySpawnPos ? moneySpawnPos->GetTransform().Position() : GetTransform().Position();
    bundles.reserve(BUNDLE_COPIES);
    for (int i = 0; i < BUNDLE_COPIES; ++i) {
        SceneObject* copy = money.asset->Instantiate(at, Quat::Identity(), nullptr);
        if (!copy)
            return;
        Money* m = copy->GetComponent<Money>();
        if (!m) {
            // Nothing to pool; the sale says so when it makes its bundle.
            Destroy(copy);
            return;
        }
        m->home = this;
        bundles.push_back({BuiltCopy(*copy), m, false, -1.0});
        copy->SetActive(false);
    }
}

namespace {

// A puff's own effect lasts five seconds at most; the rest of it runs out by
// itself. Not when the copy has been handed out again meanwhile.
Routine EndPuff(EffectPool& pool, EffectPool::Run puff)
{
    const SceneObject* root = puff.Get();
    const Ref<ParticleSystem> own = root ? root->GetComponent<ParticleSystem>() : nullptr;
    co_await WaitSeconds{5.0f};
    if (ParticleSystem* effect = own.Get(); effect && pool.IsLatest(puff))
        effect->Stop(true);
}

} // namespace

ChangingArea::ChangingArea() = default;
ChangingArea::~ChangingArea() = default;

void ChangingArea::OnTriggerEnter(BoxCollider&)
{
    if (Activator* a = activator.Get())
        a->ShiftColors(true);
}

void ChangingArea::OnTriggerStay(BoxCollider& other)
{
    SceneObject& object = other.GetObject();
    if (!object.CompareTag(Constants::Tags::Player))
        return;
    Stacking* stack = object.GetComponent<Stacking>();
    PlayerController* miner = object.GetComponent<PlayerController>();
    if (!stack || !miner)
        return;
    if (!miner->isMoving && !isUnloading) {
        isUnloading = true;
        // One unload at a time: a crystal still in the air to the cart goes on
        // with the chain when it lands.
        if (!cartJump.IsActive())
            StartRoutine(UnloadCrystals(stack));
    } else if (miner->isMoving) {
        isUnloading = false;
    }
}

void ChangingArea::OnTriggerLeave(BoxCollider& other)
{
    if (!other.GetObject().CompareTag(Constants::Tags::Player))
        return;
    if (curGem)
        StartRoutine(DestroyGem());
    if (Activator* a = activator.Get())
        a->ShiftColors(false);
    // The trip, if one runs, goes on and stays known: the cart takes no second
    // trip before it is back.
}

Routine ChangingArea::UnloadCrystals(Ref<Stacking> playerStacking)
{
    const int count = static_cast<int>(gemEntryPos.size());
    const int i = Random::Range(0, count);
    Stacking* stack = playerStacking.Get();
    if (!stack)
        co_return;
    std::erase_if(stack->gemList, [](const Ref<Gem>& g) { return !g; });
    if (stack->gemList.empty() || !isUnloading || cartJump.IsActive())
        co_return;

    if (intoCartParticle.asset) {
        const Vec3 at = gemParent ? gemParent->GetTransform().Position() : GetTransform().Position();
        // It rides with the cart; its copy goes back to the pool when it is done.
        SceneObject* cart = gemCart.Get();
        if (!cartPuffs)
            cartPuffs = std::make_unique<EffectPool>(); // a sale before the first frame
        const EffectPool::Run puff =
            cartPuffs->Take(*intoCartParticle.asset, at, Quat::Identity(), cart ? &cart->GetTransform() : nullptr);
        if (puff.Get())
            StartRoutine(EndPuff(*cartPuffs, puff));
    }

    Gem* gem = stack->gemList.back().Get();
    curGem = gem;
    Vec3 landing = gemParent ? gemParent->GetTransform().Position() : GetTransform().Position();
    if (count == 0)
        Log::Warning(this, "no gemEntryPos; crystals land on gemParent");
    else if (SceneObject* entry = gemEntryPos[static_cast<size_t>(i)].Get())
        landing = entry->GetTransform().Position();
    // One jump at a time (see above), so the jump's stack and crystal can
    // wait for its landing here.
    cartJumpStack = playerStacking;
    cartJumpGem = gem;
    cartJump = Tweens::Jump(gem->GetTransform(), landing, gem->jumpPower, 1, gem->tweenTime)
                   .SetEase(gem->jumpEase)
                   .SetOwner(this)
                   .OnComplete([this] {
                       cartJump = Tween{};
                       curGem = cartJumpGem;
                       CrystalInCart(cartJumpStack);
                   });
    co_await WaitSeconds{0.03f};
}

void ChangingArea::CrystalInCart(Ref<Stacking> playerStacking)
{
    if (soundAssets)
        Feedback::Play(soundAssets->gemSoundAsset.drop);
    Gem* gem = curGem.Get();
    Stacking* stack = playerStacking.Get();
    if (!gem || !stack)
        return;
    // Two calls for a large crystal, on purpose: it holds two slots and
    // stands twice in the list, and each call gives back one of each (with
    // the row step-back between them). Not a duplicated line.
    if (gem->mineral && gem->mineral->isLarge)
        stack->GiveBackSlot(gem);
    stack->GiveBackSlot(gem);
    // Crystals, not entries: a large one still on the stack counts once.
    stack->UpdateGemCountOnUI();
    if (SceneObject* parent = gemParent.Get())
        gem->GetTransform().SetParent(&parent->GetTransform(), true);
    StartRoutine(UnloadCrystals(playerStacking));
    if (stack->gemList.empty())
        StartRoutine(DestroyGem());
}

int ChangingArea::Multiplier() const
{
    const PlayerController* miner = dPlayerController.Get();
    return miner && miner->pickaxeSetter ? miner->pickaxeSetter->gemPriceMultiplier : 1;
}

Routine ChangingArea::DestroyGem()
{
    // One trip at a time: the cart is free again once its trip has ended.
    if (!path.IsActive()) {
        if (soundAssets)
            Feedback::Play(soundAssets->changeSoundAsset.cart);
        if (SceneObject* cart = gemCart.Get(); cart && !pathVectors.empty())
            path = Tweens::Path(cart->GetTransform(), pathVectors, cartSpeed, PathType::Linear, PathMode::Full3D, 10)
                       .SetOrientToPath(0.01f)
                       .SetLoops(2, LoopType::Yoyo);
    }
    co_await WaitSeconds{cartSpeed};

    SceneObject* parent = gemParent.Get();
    if (!parent)
        co_return;
    // Each crystal is paid at its own mineral's price.
    valueScratch.clear();
    const int multiplier = Multiplier();
    Transform& holder = parent->GetTransform();
    for (int c = 0; c < holder.ChildCount(); ++c) {
        SceneObject& child = holder.Child(c).GetObject();
        if (child.IsDestroying())
            continue;
        if (const Gem* gem = child.GetComponent<Gem>(); gem && gem->mineral)
            valueScratch.push_back(SaleRules::CrystalValue(gem->mineral->price, multiplier));
    }
    // Then out of the cart: a fragment goes back to its crystal for the next
    // mining (leaving the cart, hence backwards), anything else is destroyed.
    for (int c = holder.ChildCount() - 1; c >= 0; --c) {
        SceneObject& child = holder.Child(c).GetObject();
        if (child.IsDestroying())
            continue;
        Gem* gem = child.GetComponent<Gem>();
        Gem* main = gem && gem->isFragment ? gem->mainCrystal.Get() : nullptr;
        if (main && main->ReturnFragment(*gem)) {
            if (curGem == gem)
                curGem = nullptr;
            if (cartJumpGem == gem)
                cartJumpGem = nullptr;
            continue;
        }
        Destroy(&child);
    }
    SaleRules::Bundles(valueScratch, bundleScratch);
    for (int value : bundleScratch)
        InstanceMoney(value);
    co_await WaitSeconds{1.0f};
}

void ChangingArea::InstanceMoney(int value)
{
    if (!money.asset) {
        Log::Warning(this, "no money template; a bundle is lost");
        return;
    }
    const Vec3 at = moneySpawnPos ? moneySpawnPos->GetTransform().Position() : GetTransform().Position();
    SceneObject* bundle = TakeBundle(at);
    if (!bundle)
        return;
    if (Money* m = bundle->GetComponent<Money>())
        m->value = value;
    else
        Log::Warning(bundle, "the money template carries no Money component");
    moneyDeployed = true;
    ++bundlesMade;
}

SceneObject* ChangingArea::TakeBundle(Vec3 at)
{
    std::erase_if(bundles, [](const Bundle& b) { return !b.money || !b.built.Intact(); });
    // The oldest idle one first, so the bundles of a sale keep the order
    // (and the trigger order) of new ones. One that came back in this
    // physics step may still be in a pair the trigger system has not ended
    // yet: it waits for the next step, so that the miner standing on it gets
    // its enter again, as he would with a new bundle.
    const double now = GetTime().fixedTime;
    for (Bundle& b : bundles)
        if (!b.out && b.back < now) {
            b.built.Reset();
            b.built.Place(at, Quat::Identity(), nullptr);
            b.out = true;
            return b.built.Root();
        }
    SceneObject* copy = money.asset->Instantiate(at, Quat::Identity(), nullptr);
    if (Money* m = copy ? copy->GetComponent<Money>() : nullptr) {
        m->home = this;
        bundles.push_back({BuiltCopy(*copy), m, true, -1.0});
    }
    return copy;
}

bool ChangingArea::ReturnBundle(Money& bundle)
{
    for (Bundle& b : bundles)
        if (b.money.Get() == &bundle && b.out && b.built.Intact()) {
            b.out = false;
            b.back = GetTime().fixedTime;
            bundle.GetObject().SetActive(false);
            return true;
        }
    return false;
}

void ChangingArea::AddMoney(int value)
{
    moneyDeployed = false;
    const int stored = InternalAppData::CurrentMoney() + value;
    InternalAppData::SetCurrentMoney(stored);
    const int now = InternalAppData::CurrentMoney();
    moneyCount = static_cast<float>(now);
    Log::Info(this, "{}", now);
    if (UiManager* ui = dUiManager.Get())
        ui->OnCoinsUpdate(static_cast<float>(now));
}

void ChangingArea::RemoveMoney(float value)
{
    moneyCount -= value;
    InternalAppData::SetCurrentMoney(static_cast<int>(std::trunc(moneyCount)));
    const int now = InternalAppData::CurrentMoney();
    if (UiManager* ui = dUiManager.Get())
        ui->OnCoinsUpdate(static_cast<float>(now));
}

void ChangingArea::CheckForRaw(Stacking& playerStacking) { playerStacking.StepBackRow(); }
