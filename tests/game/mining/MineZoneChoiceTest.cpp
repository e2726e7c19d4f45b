// The zone's choice step after step, against the choice worked out from
// nothing each time: the live crystals of the list, stable-sorted by distance
// from the miner, the first one in reach taken. The zone keeps what it knew
// of each crystal between steps, so every way the answer can change between
// two steps is tried: crystals moved directly, through a parent (moved,
// turned, scaled) or by a change of parent, destroyed, added, taken off the
// list or put back by hand, reordered, a miner who moves, and ties.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/mining/Gem.h"
#include "game/mining/MineManager.h"
#include "game/mining/MineRules.h"
#include "game/mining/Mineral.h"
#include "game/mining/PlayerController.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class MineZoneChoiceTest : public WorldTest {
protected:
    void SetUp() override
    {
        SceneObject* registry = world.CreateObject("-DependencyManager", world.PersistentScene());
        registry->AddComponent<Korvo::DependencyManager>()->BecomeInstance();
        SceneObject* player = Make("Miner");
        miner = player->AddComponent<PlayerController>();
        miner->mineDistanceX = 1.5f;
        miner->mineDistanceZ = 1.5f;
        zone = Make("Mine")->AddComponent<MineManager>();
        iron.pickaxeUsed = PickaxeTypes::Pickaxe::Iron;
    }

    Gem* AddCrystal(Vec3 position, Transform* parent = nullptr)
    {
        SceneObject* o = Make("Crystal");
        if (parent)
            o->GetTransform().SetParent(parent, false);
        o->GetTransform().SetPosition(position);
        Gem* g = o->AddComponent<Gem>();
        g->mineral = &stone;
        zone->gems.push_back(g);
        return g;
    }

    // What the zone must give: the list and the chosen crystal.
    struct Answer {
        std::vector<Gem*> order;
        Gem* chosen = nullptr;
    };
    Answer Expected() const
    {
        const Vec3 from = miner->GetTransform().Position();
        struct Entry {
            Gem* gem;
            float distance;
        };
        std::vector<Entry> live;
        for (const Ref<Gem>& r : zone->gems)
            if (Gem* g = r.Get()) {
                const float d = Vec3::Distance(from, g->GetTransform().Position());
                live.push_back({g, std::isnan(d) ? std::numeric_limits<float>::infinity() : d});
            }
        std::stable_sort(live.begin(), live.end(),
                         [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
        Answer answer;
        std::vector<MineRules::Candidate> candidates;
        for (const Entry& e : live) {
            answer.order.push_back(e.gem);
            candidates.push_back({e.gem->GetTransform().Position(), e.gem->mineral->pickaxeUsed});
        }
        const int i = MineRules::ChooseClosest(from, candidates, miner->mineDistanceX, miner->mineDistanceZ,
                                               zone->pickaxeDependence, miner->pickaxe);
        answer.chosen = i < 0 ? nullptr : answer.order[static_cast<size_t>(i)];
        return answer;
    }

    // One step: the zone's answer must be the one worked out from nothing.
    void CheckStep()
    {
        const Answer expected = Expected();
        Gem* chosen = zone->GetClosestGem(*miner);
        std::vector<Gem*> order;
        for (const Ref<Gem>& r : zone->gems)
            order.push_back(r.Get());
        EXPECT_EQ(order, expected.order);
        EXPECT_EQ(chosen, expected.chosen);
    }

    Mineral stone, iron;
    PlayerController* miner = nullptr;
    MineManager* zone = nullptr;
};

TEST_F(MineZoneChoiceTest, EveryStepMatchesTheChoiceWorkedOutFromNothing)
{
    // Ties: four at the same distance, in reach and out of it, and a row
    // under a parent.
    for (const Vec3 p : {Vec3{2, 0, 0}, Vec3{-2, 0, 0}, Vec3{0, 0, 2}, Vec3{0, 0, -2}, Vec3{1, 0, 1}, Vec3{-1, 0, -1}})
        AddCrystal(p);
    Transform& row = Make("Row")->GetTransform();
    row.SetPosition({5, 0, 0});
    std::vector<Gem*> inRow;
    for (int i = 0; i < 4; ++i)
        inRow.push_back(AddCrystal({5, 0, 1.0f + static_cast<float>(i)}, &row));
    Transform& elsewhere = Make("Elsewhere")->GetTransform();
    elsewhere.SetPosition({-6, 0, 0});
    Gem* probe = AddCrystal({3, 0, 3});

    const auto gem = [&](size_t i) { return zone->gems[i].Get(); };
    const std::vector<std::pair<std::string, std::function<void()>>> edits = {
        {"standing still", [] {}},
        {"standing still again", [] {}},
        {"a crystal moved into reach", [&] { probe->GetTransform().SetPosition({0.5f, 0, 0.2f}); }},
        {"the chosen one moved to a tie with another", [&] { probe->GetTransform().SetPosition({1, 0, 1}); }},
        {"a crystal moved by its local position", [&] { probe->GetTransform().SetLocalPosition({9, 0, 9}); }},
        {"a parent moved its row closer", [&] { row.SetPosition({1, 0, -4}); }},
        {"a parent turned", [&] { row.SetLocalEulerAngles({0, 90, 0}); }},
        {"a parent scaled", [&] { row.SetLocalScale({0.25f, 1, 0.25f}); }},
        {"a crystal moved to another parent", [&] { inRow[3]->GetTransform().SetParent(&elsewhere, false); }},
        {"its new parent moved it into reach", [&] { elsewhere.SetPosition({0, 0, -2.5f}); }},
        {"the nearest destroyed", [&] { world.DestroyImmediate(&gem(0)->GetObject()); }},
        {"a crystal added nearer than all",
         [&] { AddCrystal({0.1f, 0, 0.1f}); }},
        {"one taken off the list by hand", [&] { zone->gems.erase(zone->gems.begin() + 2); }},
        {"one put back at the front", [&] { zone->gems.insert(zone->gems.begin(), probe); }},
        {"two swapped by hand", [&] { std::swap(zone->gems[1], zone->gems[4]); }},
        {"an empty reference and a duplicate", [&] {
             zone->gems.push_back(nullptr);
             zone->gems.push_back(zone->gems[3]);
         }},
        {"a crystal destroyed and a new one added", [&] {
             world.DestroyImmediate(&gem(1)->GetObject());
             AddCrystal({-0.5f, 0, 0});
         }},
        {"the miner stepped aside", [&] { miner->GetTransform().SetPosition({4, 0, 2}); }},
        {"the miner back", [&] { miner->GetTransform().SetPosition({0, 0, 0}); }},
        {"the nearest needs a better pickaxe", [&] {
             zone->pickaxeDependence = true;
             gem(0)->mineral = &iron;
         }},
        {"the list emptied", [&] { zone->gems.clear(); }},
        {"crystals back after an empty list", [&] {
             zone->gems.push_back(probe);
             zone->gems.push_back(inRow[0]);
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        CheckStep();
    }
}

// The chosen crystal leaves the list as its swing starts and flies off; the
// zone keeps choosing among the others as if they had been read afresh.
TEST_F(MineZoneChoiceTest, ACrystalTakenAndFlyingAwayLeavesTheOthersChoice)
{
    for (int i = 0; i < 6; ++i)
        AddCrystal({0.2f * static_cast<float>(i), 0, 0.3f});
    CheckStep();
    Gem* first = zone->gems.front().Get();
    zone->gems.erase(zone->gems.begin());
    CheckStep();
    first->GetTransform().SetPosition({0, 0, 0}); // nearer than all, but off the list
    CheckStep();
    zone->gems.back()->GetTransform().SetPosition({0, 0, 0.01f});
    CheckStep();
}

} // namespace
