// The game's own minerals and pickaxes (assets/resources): the tables the
// loop reads must cover every level that can be stored, and every template
// must carry the component the loop expects on it.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneTemplate.h"
#include "game/economy/Money.h"
#include "game/mining/Gem.h"
#include "game/mining/Mineral.h"
#include "game/mining/Pickaxe.h"
#include "game/mining/PickaxeController.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Runs on the shipped assets instead of test data. Both roots and both caches are static, so they
// outlive a single test: TearDown empties the caches again but leaves the roots pointing at the
// game's assets.
class ContentTest : public WorldTest {
protected:
    // The fixtures of this binary use the same resource paths for their own
    // assets: start and end with empty caches.
    void SetUp() override
    {
        Resources::UnloadAll();
        SceneTemplate::UnloadAll();
        AssetPaths::SetRoot(MINER_ASSETS_DIR);
        // Folders passed to LoadAll are relative to this root, while template paths such as
        // "templates/Money.json" start one level higher, at the asset root.
        Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
    }
    void TearDown() override
    {
        Resources::UnloadAll();
        SceneTemplate::UnloadAll();
    }
};

TEST_F(ContentTest, OnePickaxePerKindWithTablesCoveringEveryLevel)
{
    const std::vector<Pickaxe*> pickaxes = Resources::LoadAll<Pickaxe>("Pickaxes/");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The count and the set of kinds at the end work together: two assets of one kind keep the
    // count right but collapse in the set, which then misses a kind.
    ASSERT_EQ(pickaxes.size(), static_cast<size_t>(PickaxeTypes::KIND_COUNT));
    std::set<int> kinds;
    for (const Pickaxe* p : pickaxes) {
        SCOPED_TRACE(p->Name());
        kinds.insert(static_cast<int>(p->pickaxeUsed));
        // A price is looked up by the current level, so a maximum of 3 reads entries 0 to 2 and
        // needs three. Reach tables need as many, for levels 1 to the maximum, as level 0 keeps
        // the miner's own reach.
        EXPECT_GE(p->topUpgradePrice.size(), static_cast<size_t>(p->topMaxLevel));
        EXPECT_GE(p->botUpgradePrice.size(), static_cast<size_t>(p->botMaxLevel));
        EXPECT_GE(p->pickaxeRadius.size(), static_cast<size_t>(p->topMaxLevel));
        EXPECT_GE(p->pickaxeRange.size(), static_cast<size_t>(p->botMaxLevel));
        EXPECT_GE(p->gemPriceMultiplier, 1);
        ASSERT_TRUE(p->visual.asset);
        SceneObject* model = p->visual.asset->Instantiate();
        ASSERT_NE(model, nullptr);
        const PickaxeController* controller = model->GetComponent<PickaxeController>();
        ASSERT_NE(controller, nullptr);
        // Compares addresses, not contents: the model's reference must resolve to the very object
        // LoadAll returned.
        EXPECT_EQ(controller->pickaxeSetter, p);
        EXPECT_TRUE(controller->topPart && controller->botPart) << "the pickaxe model lacks its head or its handle";
    }
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(ContentTest, EveryMineralsCrystalIsAGemOfThatMineral)
{
    const std::vector<Mineral*> minerals = Resources::LoadAll<Mineral>("Minerals/");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_FALSE(minerals.empty());
    for (Mineral* m : minerals) {
        SCOPED_TRACE(m->Name());
        // Equal bounds are allowed and mean a fixed count.
        EXPECT_LE(m->minCount, m->maxCount);
        EXPECT_GT(m->price, 0);
        ASSERT_TRUE(m->gem.asset);
        SceneObject* crystal = m->gem.asset->Instantiate();
        ASSERT_NE(crystal, nullptr);
        const Gem* gem = crystal->GetComponent<Gem>();
        ASSERT_NE(gem, nullptr);
        // The gem must point back to this same Mineral object; a crystal reused from another
        // mineral fails here.
        EXPECT_EQ(gem->mineral, m);
    }
}

TEST_F(ContentTest, TheMoneyBundleIsATaggedTrigger)
{
    std::string error;
    const SceneTemplate* bundle = SceneTemplate::Load("templates/Money.json", error);
    ASSERT_TRUE(bundle) << error;
    SceneObject* copy = bundle->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->CompareTag("Money"));
    EXPECT_NE(copy->GetComponent<Money>(), nullptr);
    ASSERT_NE(copy->GetComponent<BoxCollider>(), nullptr);
    EXPECT_TRUE(copy->GetComponent<BoxCollider>()->isTrigger);
}

} // namespace
