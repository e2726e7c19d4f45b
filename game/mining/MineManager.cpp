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
    if (it != gems.end())
        gems.erase(it);
}

void MineManager::OnTriggerLeave(BoxCollider& other)
{
    if (!other.GetObject().CompareTag(Constants::Tags::Player))
        return;
    if (Activator* a = activator.Get())
        a->ShiftColors(false);
}

Gem* MineManager::GetClosestGem(PlayerController& target)
{
    // Crystals destroyed since the last step leave the list here; each one
    // is looked up once.
    const Vec3 from = target.GetTransform().Position();
    positionScratch.clear();
    size_t kept = 0;
    for (size_t i = 0; i < gems.size(); ++i) {
        const Gem* g = gems[i].Get();
        if (!g)
            continue;
        gems[kept++] = gems[i];
        positionScratch.push_back(g->GetTransform().Position());
    }
    gems.resize(kept);
    // A miner standing still finds the list in order already.
    if (MineRules::SortByDistance(from, positionScratch, keyScratch)) {
        gemScratch.clear();
        for (const MineRules::DistanceKey& key : keyScratch)
            gemScratch.push_back(gems[static_cast<size_t>(key.index)]);
        gems.swap(gemScratch);
    }

    // The choice never looks past the first crystal in reach, so only the
    // ones up to it are read.
    const PlayerController& reach = playerController ? *playerController.Get() : target;
    candidateScratch.clear();
    for (size_t i = 0; i < keyScratch.size(); ++i) {
        const Vec3 position = positionScratch[static_cast<size_t>(keyScratch[i].index)];
        const Mineral* m = gems[i]->mineral;
        candidateScratch.push_back({position, m ? m->pickaxeUsed : PickaxeTypes::Pickaxe::Stone});
        if (MineRules::InReach(from, position, reach.mineDistanceX, reach.mineDistanceZ))
            break;
    }
    const int chosen = MineRules::ChooseClosest(from, candidateScratch, reach.mineDistanceX, reach.mineDistanceZ,
                                                pickaxeDependence, target.pickaxe);
    return chosen < 0 ? nullptr : gems[static_cast<size_t>(chosen)].Get();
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
    SceneObject* burst =
        particle.asset->Instantiate(g->GetTransform().Position() + Vec3{0, 1, 0}, Quat::Identity(), nullptr);
    if (burst)
        if (ParticleSystem* effect = burst->GetComponent<ParticleSystem>())
            Destroy(effect, 0.1f);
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
