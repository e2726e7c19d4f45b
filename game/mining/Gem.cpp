/*
 * Carries a crystal from the ground to the miner's stack, or back home if the miner walks off
 * during the flight. A whole crystal goes itself; a divisible one hides one of its visual parts
 * and sends a fragment, drawn from a store of pieces it keeps for reuse. Landing either asks the
 * miner to go on with the same crystal or ends the mining. A cancelled flight returns the slots on
 * the stack, jumps home and puts the crystal back into its zone's list.
 */
#include "game/mining/Gem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/tween/Tweens.h"
#include "game/audio/Feedback.h"
#include "game/audio/SoundAssetManager.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/economy/Stacking.h"
#include "game/mining/MineManager.h"
#include "game/mining/EffectPool.h"
#include "game/mining/Mineral.h"
#include "game/mining/PlayerController.h"
#include "game/persistence/InternalConstants.h"
#include "game/rendering/UnifiedRenderer.h"

using namespace engine;

ENGINE_DEFINE_TYPE(Gem, DependencyBehaviour)
{
    t.Field<&Gem::soundAssets>("soundAssets").Dependency();
    t.Field<&Gem::dPlayerController>("dPlayerController").Dependency();
    t.Field<&Gem::stacking>("stacking").Dependency();
    t.Field<&Gem::mineManager>("mineManager").Dependency();
    t.Field<&Gem::mineral>("mineral");
    t.Field<&Gem::tweenTime>("tweenTime");
    t.Field<&Gem::jumpPower>("jumpPower");
    t.Field<&Gem::jumpEase>("jumpEase");
    t.Field<&Gem::unifiedRenderer>("unifiedRenderer");
    t.Field<&Gem::dirtLifeTime>("dirtLifeTime");
    t.Field<&Gem::oldParticles>("oldParticles");
    t.Field<&Gem::newParticles>("newParticles");
    t.Field<&Gem::difragmentable>("difragmentable");
    t.Field<&Gem::fragment>("fragment");
    t.Field<&Gem::fragmentCount>("fragmentCount");
    t.Field<&Gem::visualParts>("visualParts");
    t.Field<&Gem::cashedPos>("cashedPos").Private().RunTime();
    t.Field<&Gem::cashedParent>("cashedParent").Private().RunTime();
    t.Field<&Gem::dirtTrail>("dirtTrail").Private().RunTime();
    t.Field<&Gem::currentFragment>("currentFragment").Private().RunTime();
    t.Field<&Gem::fragments>("fragments").Hidden().RunTime();
    t.Field<&Gem::mainCrystal>("mainCrystal").Hidden().RunTime();
    t.Field<&Gem::isFragment>("isFragment").Hidden().RunTime();
    t.Method<&Gem::GotMined>("GotMined");
    t.Method<&Gem::CancelPickUp>("CancelPickUp");
}

// One fragment kept by a divisible crystal, with what is needed to bring it back to its built
// state. The colour is stored apart, because resetting the tree does not restore it.
struct Gem::Piece {
    BuiltCopy built;
    Ref<Gem> gem;
    Color baseColor;       // the renderer's base colour as built
    bool hasBase = false;
    bool out = false;      // mined and not yet sold or landed home
};

struct Gem::Pieces {
    std::vector<Piece> list; // by creation
};

// Defined here rather than where the class is declared, since destroying the owned store needs the
// full definition of Pieces.
Gem::Gem() = default;
Gem::~Gem() = default;

namespace {

// Hue, saturation and value of a colour, each 0..1.
void ToHsv(Color c, float& h, float& s, float& v)
{
    const float maxC = std::max({c.r, c.g, c.b});
    const float minC = std::min({c.r, c.g, c.b});
    const float delta = maxC - minC;
    v = maxC;
    s = maxC > 0.0f ? delta / maxC : 0.0f;
    // A grey has no hue to compute, and dividing by its zero delta must be avoided, so the hue is
    // 0.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    float hue;
    // Each branch measures from the strongest channel in sixths of the circle. For (1, 0, 0.5) red
    // leads and green is below blue, so the hue is -0.5 + 6 = 5.5, stored as 5.5 / 6, about 0.917.
    // Without the 6 it would be negative.
    if (maxC == c.r)
        hue = (c.g - c.b) / delta + (c.g < c.b ? 6.0f : 0.0f);
    else if (maxC == c.g)
        hue = (c.b - c.r) / delta + 2.0f;
    else
        hue = (c.r - c.g) / delta + 4.0f;
    h = hue / 6.0f;
}

// Back from hue, saturation and value; a value above 1 gives channels above 1.
Color FromHsv(float h, float s, float v)
{
    // The remainder folds a hue of 1 back to 0, so the sector index stays within 0 to 5 for hues
    // from 0 up.
    const float sector = std::fmod(h * 6.0f, 6.0f);
    const int i = static_cast<int>(std::floor(sector));
    const float f = sector - static_cast<float>(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
    }
}

} // namespace

// Keeps hue and value and sets the saturation to 0.9. For (1, 0, 0.5) the sector is 5 and the
// fraction 0.5, so p is 0.1 and q is 0.55, giving (1, 0.1, 0.55). A grey has hue 0 and so comes
// out red, black stays black, and alpha becomes 1.
Color Gem::StackColor(Color color)
{
    float h = 0, s = 0, v = 0;
    ToHsv(color, h, s, v);
    return FromHsv(h, 0.9f, v);
}

bool Gem::IsLarge() const { return mineral && mineral->isLarge; }

// Swells the crystal to 1.7 times its resting size and then lets it shrink back. Both targets come
// from the resting scale, not the current one, so a pulse that interrupts another does not make
// the crystal grow further.
void Gem::Pulse()
{
    if (pickedUp)
        return; // on its way to the stack, on it, or gone on from there
    PulseTween.Kill();
    // The callbacks capture the crystal alone, so that they fit in the
    // callback's own storage; the resting scale is fixed from the first frame on.
    PulseTween = Tweens::Scale(GetTransform(), restScale * 1.7f, 0.3f)
                     .SetEase(Ease::InElastic)
                     .SetOwner(this)
                     .OnComplete([this] { PulseTween = Tweens::Scale(GetTransform(), restScale, 0.3f).SetOwner(this); });
}

void Gem::OnFirstFrame()
{
    // Size, place and parent are taken here as the crystal's home; a cancelled pickup brings it
    // back to them.
    restScale = GetTransform().LocalScale();
    cashedPos = GetTransform().Position();
    Transform* parent = GetTransform().Parent();
    cashedParent = parent ? &parent->GetObject() : nullptr;
    // Room for the stack's look (its effects and its colour), made while the
    // crystal is laid rather than in the frame it lands.
    for (const auto& o : newParticles)
        if (SceneObject* obj = o.Get())
            if (ParticleSystem* effect = obj->GetComponent<ParticleSystem>())
                effect->ReserveParticles();
    if (UnifiedRenderer* renderer = unifiedRenderer.Get())
        renderer->Reserve(1);
    BuildFragments();
}

void Gem::BuildFragments()
{
    // Fragments never build fragments of their own, and an existing store is kept, so a first
    // frame that runs again does not fill it twice.
    if (!difragmentable || isFragment || !fragment.asset || pieces)
        return;
    // Built now, after the scene's own objects, rather than in the frames of
    // play.
    pieces = std::make_unique<Pieces>();
    const int count = std::max(0, fragmentCount);
    pieces->list.reserve(static_cast<size_t>(count) + 1);
    // Each call leaves its piece marked as out, so the next call cannot reuse it and builds
    // another: a count of 3 gives three pieces. The loop below then marks them idle and switches
    // them off.
    for (int i = 0; i < count; ++i)
        if (!TakeFragment(GetTransform().Position()))
            break;
    for (Piece& p : pieces->list) {
        p.out = false;
        p.built.Root()->SetActive(false);
    }
}

// Hands out an idle piece if there is one and builds a new one otherwise; either way the result is
// switched on, placed at the given point and marked as out. Null means that no usable copy could
// be built, and the caller has to end the mining.
Gem* Gem::TakeFragment(Vec3 at)
{
    if (!pieces)
        pieces = std::make_unique<Pieces>(); // mined before its first frame
    // Pieces that were destroyed, for instance after a sale, leave the store first, because the
    // reset below needs every object of the tree.
    std::erase_if(pieces->list, [](const Piece& p) { return !p.gem || !p.built.Intact(); });
    for (Piece& p : pieces->list) {
        if (p.out)
            continue;
        p.built.Reset();
        Gem& g = *p.gem.Get();
        // Back to what a new fragment holds before its first frame, which
        // runs again on the next frame and takes its resting place anew.
        g.DragTween = Tween{};
        g.ScaleTween = Tween{};
        g.PulseTween = Tween{};
        g.restScale = Vec3::One();
        g.cashedPos = Vec3{};
        g.cashedParent = nullptr;
        g.dirtTrail = nullptr;
        g.currentFragment = nullptr;
        g.fragments.clear();
        g.flightReacted = false;
        g.flightGround = Vec3{};
        g.pickedUp = false;
        // Placed only after the fields are cleared: this switches the piece on, and its enable
        // steps must not meet values from its last use.
        p.built.Place(at, Quat::Identity(), nullptr);
        p.out = true;
        return &g;
    }
    SceneObject* copy = fragment.asset->Instantiate(at, Quat::Identity(), nullptr);
    Gem* piece = copy ? copy->GetComponent<Gem>() : nullptr;
    if (!piece) {
        Log::Warning(this, "the fragment template carries no Gem");
        if (copy)
            Destroy(copy);
        return nullptr;
    }
    // This crystal's from the start, also while it waits switched off.
    piece->isFragment = true;
    piece->mainCrystal = this;
    // The tree is recorded while the new piece is still as built, before anything moves, recolours
    // or switches it.
    Piece kept{BuiltCopy(*copy), piece};
    // Its own colour, which the stack's look is drawn from: put back when
    // it comes back.
    if (UnifiedRenderer* renderer = piece->unifiedRenderer.Get())
        kept.hasBase = renderer->TryGetPropertyValue<Color>(InternalConstants::ShaderKeys::BaseColor, kept.baseColor,
                                                            0, true);
    kept.out = true;
    pieces->list.push_back(std::move(kept));
    return piece;
}

// Takes a piece back into the store, switched off and ready for the next TakeFragment. False means
// the piece is not one of this crystal's, is already idle or is damaged; it is then left untouched
// and the caller must deal with it.
bool Gem::ReturnFragment(Gem& piece)
{
    if (!pieces)
        return false;
    for (Piece& p : pieces->list)
        if (p.gem.Get() == &piece && p.out && p.built.Intact()) {
            p.out = false;
            // Its own colour back (the stack's look is drawn from it), set
            // while it is still on, where the renderer's blocks hold it.
            if (UnifiedRenderer* renderer = piece.unifiedRenderer.Get(); renderer && p.hasBase)
                renderer->TrySetPropertyValue<Color>(InternalConstants::ShaderKeys::BaseColor, p.baseColor, 0, true);
            SceneObject& root = piece.GetObject();
            root.SetActive(false);
            // A waiting piece hangs under no parent, so it does not go away with the object it was
            // last attached to.
            if (root.GetTransform().Parent())
                root.GetTransform().SetParent(nullptr, true);
            return true;
        }
    return false;
}

int Gem::KeptFragments() const { return pieces ? static_cast<int>(pieces->list.size()) : 0; }

// Ends the miner's current mining. The failing paths of GotMined need this, since no crystal will
// land there to clear the flag.
void Gem::FreeMiner()
{
    if (PlayerController* miner = dPlayerController.Get())
        miner->isMining = false;
}

// Called when the crystal has been mined. A whole crystal hands itself to the stack; a divisible
// one stays in place and hands over one fragment per call.
void Gem::GotMined()
{
    Stacking* stack = Korvo::DependencyManager::GetDependency<Stacking>();
    if (!stack) {
        Log::Warning(this, "there is no stack to take the mined crystal");
        FreeMiner();
        return;
    }
    if (!difragmentable) {
        stack->AddToStack(this);
        return;
    }
    if (!fragment.asset) {
        Log::Warning(this, "a divisible crystal has no fragment template");
        FreeMiner();
        return;
    }
    // Hides the last part still shown, while a returning fragment shows the first hidden one. With
    // parts A, B and C, two calls hide C and then B, and one return shows B again, so the shown
    // parts stay at the front of the list.
    for (auto it = visualParts.rbegin(); it != visualParts.rend(); ++it) {
        SceneObject* part = it->Get();
        if (part && part->ActiveSelf()) {
            part->SetActive(false);
            break;
        }
    }
    Gem* piece = TakeFragment(GetTransform().Position());
    if (!piece) {
        FreeMiner();
        return;
    }
    // Set before the stack gets the piece, because MoveToPoint on this crystal passes the move on
    // to the current fragment.
    currentFragment = piece;
    piece->isFragment = true;
    piece->mainCrystal = this;
    fragments.push_back(piece);
    stack->AddToStack(piece);
}

// Starts the flight to a place on the stack. A divisible crystal does not fly itself: it forwards
// the call to its current fragment, or does nothing without one.
void Gem::MoveToPoint(Vec3 position, bool isRight)
{
    if (difragmentable) {
        if (Gem* piece = currentFragment.Get())
            piece->MoveToPoint(position, isRight);
        return;
    }
    // The zone's pulse belongs to the crystal lying there: it must not follow
    // it onto the stack.
    PulseTween.Kill();
    // The killed pulse may have stopped at any size between the resting one and its peak, so the
    // size is put back before the flight.
    GetTransform().SetLocalScale(restScale);
    pickedUp = true;
    PlayerController* miner = dPlayerController.Get();
    const Vec3 here = GetTransform().Position();
    const Vec3 minerPos = miner ? miner->GetTransform().Position() : here;
    // The first leg runs along the crystal's own height to the miner: a crystal at (2, 0, 5) and a
    // miner at (4, 1, 3) give (4, 0, 3). Without a miner the point is the crystal's own position.
    const Vec3 ground{minerPos.x, here.y, minerPos.z};

    flightReacted = false;
    flightGround = ground;
    DragTween = Tweens::Path(GetTransform(), {ground, position}, tweenTime, PathType::Linear, PathMode::Full3D, 10)
                    .SetEase(jumpEase)
                    .SetOwner(this)
                    .OnStart([this] { ConfigureTrail(flightGround); })
                    .OnWaypoint([this](int index) {
                        if (index == 1)
                            EndTrail();
                    })
                    .OnUpdate([this] {
                        PlayerController* walker = dPlayerController.Get();
                        // Walking during the flight cancels the pickup. The flag lets this happen
                        // once per flight, and each new flight clears it.
                        if (walker && walker->isMoving && !flightReacted) {
                            flightReacted = true;
                            CancelPickUp();
                        }
                    })
                    .OnComplete([this, isRight] {
                        SetSide(isRight);
                        AfterStackChanges();
                    });
    if (mineral && mineral->needScale)
        ScaleTween = Tweens::Scale(GetTransform(), 0.7f, tweenTime).SetOwner(this);
}

// Turns the crystal as its mineral asks, mirrored around the vertical axis for the left side: a
// stack rotation of (10, 30, 0) stays so on the right and becomes (10, -30, 0) on the left.
// Without a mineral the rotation is left alone.
void Gem::SetSide(bool isRight)
{
    if (!mineral)
        return;
    const Vec3 r = mineral->stackRotation;
    GetTransform().SetLocalEulerAngles(isRight ? r : Vec3{r.x, -r.y, r.z});
}

// Runs when a flight is complete: switches to the look for the stack, makes sure the stack lists
// the crystal, reports the landing and then decides whether the miner goes on mining.
void Gem::AfterStackChanges()
{
    GetStackVisuals();
    if (soundAssets)
        Feedback::Play(soundAssets->gemSoundAsset.stack);

    Stacking* stack = stacking.Get();
    // The check keeps a crystal that the stack already lists from being added again. A large
    // crystal is entered twice, so it counts for two entries of the list.
    if (stack && !stack->CheckIfStacked(this)) {
        stack->gemList.push_back(this);
        if (IsLarge())
            stack->gemList.push_back(this);
    }
    if (stack)
        stack->Landed(this);

    PlayerController* miner = dPlayerController.Get();
    if (isFragment) {
        if (Gem* main = mainCrystal.Get()) {
            // Counted down on landing, not on mining, so a fragment whose flight was cancelled
            // still remains to be mined. From 2 the count goes to 1 and the miner continues with
            // the same crystal; from 1 it goes to 0 and the crystal is destroyed.
            main->fragmentCount -= 1;
            if (main->fragmentCount <= 0) {
                if (miner)
                    miner->isMining = false;
                // Its idle fragments go with it; those still out are
                // destroyed when sold.
                if (main->pieces)
                    for (const Piece& p : main->pieces->list)
                        if (SceneObject* root = p.built.Root(); root && !p.out)
                            Destroy(root);
                Destroy(main);
            } else {
                std::erase(main->fragments, Ref<Gem>(this));
                if (miner)
                    miner->MineClosestGem(main);
            }
        } else if (miner) {
            // The crystal it came from is gone: end the chain here.
            miner->isMining = false;
        }
        std::erase(fragments, currentFragment);
    } else if (miner) {
        miner->isMining = false;
    }

    if (stack)
        stack->WobbleObject();
}

// Swaps the particle objects for those of the stack and recolours the crystal from its current
// base colour. A reused fragment therefore needs its built colour back first, which ReturnFragment
// sees to.
void Gem::GetStackVisuals()
{
    for (const auto& o : oldParticles)
        if (SceneObject* obj = o.Get())
            obj->SetActive(false);
    for (const auto& o : newParticles) {
        SceneObject* obj = o.Get();
        if (!obj)
            continue;
        obj->SetActive(true);
        if (ParticleSystem* effect = obj->GetComponent<ParticleSystem>()) {
            effect->rateOverTime = static_cast<float>(Random::Range(1, 6));
            effect->simulationSpeed = Random::Range(0.1f, 0.6f);
        }
    }
    if (UnifiedRenderer* renderer = unifiedRenderer.Get()) {
        Color c;
        renderer->TryGetPropertyValue<Color>(InternalConstants::ShaderKeys::BaseColor, c, 0, true);
        renderer->TrySetPropertyValue<Color>(InternalConstants::ShaderKeys::BaseColor, StackColor(c), 0, true);
    }
}

// Breaks off a flight and sends the crystal home. It acts only while the flight's tween is active,
// so calls before a flight or after its end change nothing.
void Gem::CancelPickUp()
{
    if (!DragTween.IsActive())
        return;
    DragTween.Kill();
    ScaleTween.Kill();
    if (PlayerController* miner = dPlayerController.Get()) {
        miner->isMining = false;
        miner->mineTween.Kill();
    }
    Stacking* stack = stacking.Get();
    // A crystal that the stack already counts as landed stays there; only the miner's mining has
    // been ended by then.
    if (stack && stack->HasLanded(this))
        return;
    // Its slots back, and its entry for a hole filler, which is listed from
    // its placement on.
    if (stack)
        stack->CancelPlacement(this);
    SceneObject* home = cashedParent.Get();
    // Detached with its world position kept, so the jump home starts from where the flight stopped
    // instead of from a shifted place.
    GetTransform().SetParent(home ? &home->GetTransform() : nullptr, true);
    if (isFragment)
        GetTransform().SetParent(nullptr, true);

    // The crystal still counts as picked up during this jump, so a pulse cannot disturb its scale;
    // the landing clears that.
    Tweens::Jump(GetTransform(), cashedPos, jumpPower, 1, tweenTime)
        .SetEase(jumpEase)
        .SetOwner(this)
        .OnComplete([this] { OnLandedHome(); });
    if (mineral && mineral->needScale)
        Tweens::Scale(GetTransform(), restScale, 0.5f).SetOwner(this);
}

// Makes the crystal available for mining again. For a fragment it is the main crystal that returns
// to the zone's list, with one visual part shown again, while the fragment goes back to the store.
void Gem::OnLandedHome()
{
    pickedUp = false;
    MineManager* zone = mineManager.Get();
    if (isFragment) {
        if (Gem* main = mainCrystal.Get()) {
            for (const auto& part : main->visualParts) {
                SceneObject* obj = part.Get();
                if (obj && !obj->ActiveSelf()) {
                    obj->SetActive(true);
                    break;
                }
            }
            std::erase(main->fragments, Ref<Gem>(this));
            if (zone)
                zone->gems.push_back(main);
            if (main->ReturnFragment(*this))
                return;
        }
        // Reached when the main crystal is gone or did not take the fragment back, so nobody is
        // left to reuse it.
        Destroy(&GetObject());
        return;
    }
    if (zone)
        zone->gems.push_back(this);
}

void Gem::ConfigureTrail(Vec3 target)
{
    SceneObject* trail = dirtTrail.Get();
    if (!trail)
        return;
    Transform& t = trail->GetTransform();
    // Attached to the crystal so that it travels along, and then turned toward the target; the
    // turn comes second because the particle rotation below is read from it.
    t.SetParent(&GetTransform(), true);
    Destroy(trail, 1.0f);
    t.LookAt(target);
    if (ParticleSystem* effect = trail->GetComponent<ParticleSystem>()) {
        effect->duration = tweenTime;
        // The factor is pi / 180: the yaw is in degrees and the particle rotation in radians, so
        // 90 becomes about 1.57.
        effect->startRotation.y = t.EulerAngles().y * 0.017453292f;
        effect->Play();
    }
    if (MineManager* zone = mineManager.Get())
        zone->dirtTails.push_back(trail);
}

void Gem::EndTrail()
{
    SceneObject* trail = dirtTrail.Get();
    if (!trail)
        return;
    if (ParticleSystem* effect = trail->GetComponent<ParticleSystem>()) {
        // Stopping ends the emission while living particles may fade out, so the particle system
        // is destroyed only after the dirt's lifetime. The trail object itself is not destroyed
        // here.
        effect->Stop();
        Destroy(effect, dirtLifeTime);
    }
}

Routine Gem::WaitForLifeTime()
{
    co_await WaitSeconds{dirtLifeTime};
    // Looked up after the wait, not before it, as the trail may have been destroyed in the
    // meantime.
    if (SceneObject* trail = dirtTrail.Get())
        Destroy(trail);
}
