#include "game/mining/MineManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/tween/Tweens.h"
#include "game/economy/Stacking.h"
#include "game/mining/Activator.h"
#include "game/mining/Constants.h"
#include "game/mining/Gem.h"
#include "game/mining/Mineral.h"
#include "game/mining/PlayerController.h"

using namespace engine;

ENGINE_DEFINE_TYPE(MineManager, ServiceDependencyBehaviour<MineManager>)
{
    t.Field<&MineManager::playerController>("playerController").Dependency();
    t.Field<&MineManager::stacking>("stacking").Dependency();
    t.Field<&MineManager::minerals>("minerals");
    t.Field<&MineManager::gems>("gems");
    t.Field<&MineManager::activator>("activator");
    t.Field<&MineManager::particle>("particle");
    t.Field<&MineManager::spawnPos>("spawnPos");
    t.Field<&MineManager::pickaxeDependence>("pickaxeDependence");
    t.Field<&MineManager::rawCount>("rawCount").RunTime();
    t.Field<&MineManager::dirtTails>("dirtTails").Hidden().RunTime();
    t.Method<&MineManager::SpawnGems>("SpawnGems");
}

// The level's crystals are laid by now: the lists the choice works in get
// their room while the level loads, not at the miner's first visit.
void MineManager::OnFirstFrame()
{
    ReserveTracking(gems.size());
    if (particle.asset)
        bursts.Fill(*particle.asset, BURST_COPIES);
}

void MineManager::ReserveTracking(size_t n)
{
    // Crystals come back to the list (one put back after an aborted swing, a
    // divisible parent home again): room for those too.
    const size_t room = n + n / 2 + 16;
    gems.reserve(room);
    trackedGems.reserve(room);
    trackedTransforms.reserve(room);
    trackedPositions.reserve(room);
    keyScratch.reserve(room);
    candidateScratch.reserve(room);
    gemScratch.reserve(room);
    handleScratch.reserve(room);
    transformScratch.reserve(room);
    positionScratch.reserve(room);
}

void MineManager::OnTriggerEnter(BoxCollider&)
{
    if (Activator* a = activator.Get())
        a->ShiftColors(true);
}

void MineManager::OnTriggerStay(BoxCollider& other)
{
    Stacking* stack = stacking.Get();
    if (!stack || static_cast<int>(stack->gemList.size()) >= stack->gemLimit)
        return;
    SceneObject& object = other.GetObject();
    if (!object.CompareTag(Constants::Tags::Player))
        return;
    PlayerController* miner = object.GetComponent<PlayerController>();
    if (!miner || miner->isMoving)
        return;
    Gem* crystal = GetClosestGem(*miner);
    if (!crystal || miner->isMining)
        return;
    miner->MineClosestGem(crystal);
    StartRoutine(StartAnimation(crystal));
    auto it = std::find(gems.begin(), gems.end(), Ref<Gem>(crystal));
    if (it != gems.end()) {
        // Off the list and off the watch at once: its flight is no reason
        // to read the others again.
        const size_t i = static_cast<size_t>(it - gems.begin());
        if (TrackedMatchesList()) {
            DropTracked(i);
            trackedGems.erase(trackedGems.begin() + static_cast<std::ptrdiff_t>(i));
            trackedTransforms.erase(trackedTransforms.begin() + static_cast<std::ptrdiff_t>(i));
            trackedPositions.erase(trackedPositions.begin() + static_cast<std::ptrdiff_t>(i));
        }
        gems.erase(it);
    }
}

void MineManager::OnTriggerLeave(BoxCollider& other)
{
    if (!other.GetObject().CompareTag(Constants::Tags::Player))
        return;
    if (Activator* a = activator.Get())
        a->ShiftColors(false);
}

// The zone keeps, beside each entry of `gems`, what it last learned of it:
// the crystal's handle, its transform (watched) and its world position. A
// step then reads no crystal unless something changed: a crystal (or an
// ancestor) was written, an object was destroyed, or the list itself was
// edited. Otherwise the positions are those of the last step and, the miner
// standing where he stood, the list is in order already.
Gem* MineManager::GetClosestGem(PlayerController& target)
{
    const Vec3 from = target.GetTransform().Position();
    const uint64_t writes = Transform::WatchedWrites();
    const uint64_t destroyed = Object::DestroyedCount();
    const bool moved = !tracking || writes != seenWrites;
    const bool died = !tracking || destroyed != seenDestroyed;
    bool fresh = moved || !(from == seenFrom);
    if (!TrackedMatchesList()) {
        // More crystals than there is room for: every list grows at once.
        const size_t room = std::min({trackedGems.capacity(), trackedTransforms.capacity(),
                                      trackedPositions.capacity(), handleScratch.capacity(),
                                      transformScratch.capacity(), positionScratch.capacity(),
                                      gemScratch.capacity(), keyScratch.capacity(), candidateScratch.capacity()});
        if (gems.size() > room)
            ReserveTracking(gems.size());
        MergeTracked();
        fresh = true;
    }
    if (moved || died)
        RefreshTracked(moved, died);
    // Sorting the same positions from the same place as last step would find
    // them in order; anything else goes through the sort.
    if (fresh && MineRules::SortByDistance(from, trackedPositions, keyScratch)) {
        const size_t n = keyScratch.size();
        gemScratch.resize(n);
        handleScratch.resize(n);
        transformScratch.resize(n);
        positionScratch.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(keyScratch[i].index);
            gemScratch[i] = gems[k];
            handleScratch[i] = trackedGems[k];
            transformScratch[i] = trackedTransforms[k];
            positionScratch[i] = trackedPositions[k];
        }
        gems.swap(gemScratch);
        trackedGems.swap(handleScratch);
        trackedTransforms.swap(transformScratch);
        trackedPositions.swap(positionScratch);
    }
    tracking = true;
    seenWrites = writes;
    seenDestroyed = destroyed;
    seenFrom = from;

    // The choice never looks past the first crystal in reach, so only the
    // ones up to it are read.
    const PlayerController& reach = playerController ? *playerController.Get() : target;
    candidateScratch.clear();
    for (size_t i = 0; i < gems.size(); ++i) {
        const Vec3 position = trackedPositions[i];
        const Gem* g = gems[i].Get();
        const Mineral* m = g ? g->mineral : nullptr;
        candidateScratch.push_back({position, m ? m->pickaxeUsed : PickaxeTypes::Pickaxe::Stone});
        if (MineRules::InReach(from, position, reach.mineDistanceX, reach.mineDistanceZ))
            break;
    }
    const int chosen = MineRules::ChooseClosest(from, candidateScratch, reach.mineDistanceX, reach.mineDistanceZ,
                                                pickaxeDependence, target.pickaxe);
    return chosen < 0 ? nullptr : gems[static_cast<size_t>(chosen)].Get();
}

bool MineManager::TrackedMatchesList() const
{
    if (gems.size() != trackedGems.size())
        return false;
    for (size_t i = 0; i < gems.size(); ++i)
        if (gems[i].Handle() != trackedGems[i])
            return false;
    return true;
}

void MineManager::DropTracked(size_t i)
{
    // A crystal destroyed since has no transform left to unwatch.
    if (Object::IsAlive(trackedGems[i]))
        trackedTransforms[i]->Unwatch();
}

// Lines the tracked entries up with `gems` after someone edited the list:
// entries still there keep what is known of them (the usual edits take one
// out or add some at the end, which this walk follows), the others are
// dropped, and new ones are looked up, watched and read. Empty references
// and destroyed crystals leave the list.
void MineManager::MergeTracked()
{
    const size_t known = trackedGems.size();
    handleScratch.clear();
    transformScratch.clear();
    positionScratch.clear();
    size_t j = 0, kept = 0;
    for (size_t i = 0; i < gems.size(); ++i) {
        const ObjectHandle h = gems[i].Handle();
        if (j + 1 < known && trackedGems[j] != h && trackedGems[j + 1] == h)
            DropTracked(j++);
        if (j < known && trackedGems[j] == h) {
            handleScratch.push_back(h);
            transformScratch.push_back(trackedTransforms[j]);
            positionScratch.push_back(trackedPositions[j]);
            ++j;
        } else {
            Gem* g = gems[i].Get();
            if (!g)
                continue;
            Transform& t = g->GetTransform();
            t.Watch();
            handleScratch.push_back(h);
            transformScratch.push_back(&t);
            positionScratch.push_back(t.Position());
        }
        gems[kept++] = gems[i];
    }
    for (; j < known; ++j)
        DropTracked(j);
    gems.resize(kept);
    trackedGems.swap(handleScratch);
    trackedTransforms.swap(transformScratch);
    trackedPositions.swap(positionScratch);
}

// When `recheck`, drops the entries whose crystal was destroyed; when
// `reread`, reads every position again. The transforms live apart on the
// heap, so those a few entries ahead are asked for early.
void MineManager::RefreshTracked(bool reread, bool recheck)
{
    const size_t n = gems.size();
    constexpr size_t AHEAD = 8;
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (reread && i + AHEAD < n)
            __builtin_prefetch(trackedTransforms[i + AHEAD]->PositionBytes());
        const ObjectHandle h = trackedGems[i];
        if (recheck && !Object::IsAlive(h))
            continue;
        const Transform* t = trackedTransforms[i];
        gems[kept] = gems[i];
        trackedGems[kept] = h;
        trackedTransforms[kept] = trackedTransforms[i];
        trackedPositions[kept] = reread ? t->Position() : trackedPositions[i];
        ++kept;
    }
    gems.resize(kept);
    trackedGems.resize(kept);
    trackedTransforms.resize(kept);
    trackedPositions.resize(kept);
}

Routine MineManager::StartAnimation(Ref<Gem> targetGem)
{
    co_await WaitSeconds{0.2f};
    if (Gem* g = targetGem.Get())
        g->Pulse();
    co_await WaitSeconds{0.5f};
    Gem* g = targetGem.Get();
    if (!g || !particle.asset)
        co_return;
    // The burst's own effect shows for a tenth of a second at most; the rest
    // of it runs out by itself, and the copy goes back to the pool then.
    const EffectPool::Run run =
        bursts.Take(*particle.asset, g->GetTransform().Position() + Vec3{0, 1, 0}, Quat::Identity());
    const SceneObject* burst = run.Get();
    if (!burst)
        co_return;
    const Ref<ParticleSystem> own = burst->GetComponent<ParticleSystem>();
    co_await WaitSeconds{0.1f};
    if (ParticleSystem* effect = own.Get(); effect && bursts.IsLatest(run))
        effect->Stop(true);
}

int MineManager::GetRandoms(const Mineral& gem) { return Random::Range(gem.minCount, gem.maxCount + 1); }

Gem* MineManager::LayCrystal(const Mineral& m, Vec3 position)
{
    if (!m.gem.asset) {
        Log::Warning(this, "mineral \"{}\" has no crystal template; nothing is laid", m.Name());
        return nullptr;
    }
    SceneObject* copy = m.gem.asset->Instantiate(position, Quat::Identity(), nullptr);
    if (!copy)
        return nullptr;
    if (SceneObject* parent = spawnPos.Get())
        copy->GetTransform().SetParent(&parent->GetTransform(), true);
    Gem* gem = copy->GetComponent<Gem>();
    if (gem)
        gems.push_back(gem);
    return gem;
}

void MineManager::LayStraightRow(const Mineral& m, Vec3 base, int count)
{
    for (int j = 0; j < count; ++j)
        LayCrystal(m, base + Vec3{0, 0, -1} * (m.offsetZ * static_cast<float>(j)) + Vec3{0, 1, 0} * m.offsetY);
}

void MineManager::LayRandomRow(const Mineral& m, Vec3 base, int count, bool& previousRaised)
{
    for (int j = 0; j < count; ++j) {
        const int r = Random::Range(0, 2);
        Vec3 position = base;
        bool raised = false;
        const Gem* last = gems.empty() ? nullptr : gems.back().Get();
        if (last && last->mineral == &m) {
            const Vec3 l = last->GetTransform().Position();
            const Vec3 ground{l.x, base.y, l.z};
            if (r == 1 && !previousRaised) {
                position = ground + Vec3{0, 0, -1} * (m.offsetZ * 0.5f) + Vec3{0, m.offsetY, 0};
                count += 1;
                raised = true;
            } else {
                const float step = previousRaised ? m.offsetZ * 0.5f : m.offsetZ;
                position = ground + Vec3{0, 0, -1} * step;
            }
        }
        Gem* laid = LayCrystal(m, position);
        const float x = static_cast<float>(Random::Range(0, 360));
        const float y = static_cast<float>(Random::Range(0, 360));
        const float z = static_cast<float>(Random::Range(0, 360));
        if (laid)
            laid->GetTransform().SetLocalEulerAngles({x, y, z});
        previousRaised = raised;
    }
}

void MineManager::SpawnGems()
{
    bool previousRaised = false;
    const Vec3 origin = spawnPos ? spawnPos->GetTransform().Position() : GetTransform().Position();
    for (const Mineral* m : minerals) {
        if (!m) {
            rawCount += 1;
            continue;
        }
        const int count = GetRandoms(*m);
        const Vec3 base = origin + Vec3{-1, 0, 0} * (static_cast<float>(rawCount) * m->offsetX);
        if (count >= 1) {
            if (m->chaoticGeneration)
                LayRandomRow(*m, base, count, previousRaised);
            else
                LayStraightRow(*m, base, count);
        }
        rawCount += 1;
    }
}
