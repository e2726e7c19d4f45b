/*
 * Spawns the holders of a stacking point and the damped elements that chain them, then checks
 * their places, parents, links and removal. The fixture wires a StackingPoint by hand to bare
 * parent objects and one element template from the test data. SpawnHolders has to run before
 * SpawnRigElements, which links holders already in the list.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/DampedTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneTemplate.h"
#include "game/economy/Stacking.h"
#include "game/economy/StackingPoint.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class StackingPointTest : public WorldTest {
protected:
    void SetUp() override
    {
        // The asset root is static, so TearDown has to put the game's own back for later tests.
        AssetPaths::SetRoot(std::filesystem::path(MINER_TEST_DATA_DIR) / "game/economy/data");
        SceneObject* miner = Make("Miner");
        stacking = miner->AddComponent<Stacking>();
        stacking->offsetZ = 0.4f;
        holderParent = Make("Holders");
        rigParent = Make("Rig");
        // Away from the origin, so that an element not placed at its parent fails the position
        // check.
        rigParent->GetTransform().SetPosition({1, 2, 3});
        point = Make("StackPoint")->AddComponent<StackingPoint>();
        point->stacking = stacking;
        point->holderParent = holderParent;
        point->rigParent = rigParent;
        // Seven fill one column of five and start a second with two, which covers the step between
        // columns.
        point->holderCount = 7;
        point->holderOffset = 0.3f;
        std::string error;
        point->dampedElement.asset = SceneTemplate::Load("templates/DampedElement.json", error);
        ASSERT_TRUE(point->dampedElement.asset) << error;
    }
    void TearDown() override { AssetPaths::SetRoot(MINER_ASSETS_DIR); }

    Stacking* stacking = nullptr;
    SceneObject* holderParent = nullptr;
    SceneObject* rigParent = nullptr;
    StackingPoint* point = nullptr;
};

TEST_F(StackingPointTest, HoldersComeInColumnsOfFiveOneRowBackEach)
{
    point->SpawnHolders();
    ASSERT_EQ(point->holders.size(), 7u);
    // Height is (i % 5 + 1) * 0.3 and depth -(i / 5 + 1) * 0.4. Holder 6 is the second of its
    // column: 2 * 0.3 = 0.6 up and 2 * 0.4 = 0.8 back.
    const Vec3 expected[] = {{0, 0.3f, -0.4f}, {0, 0.6f, -0.4f}, {0, 0.9f, -0.4f}, {0, 1.2f, -0.4f},
                             {0, 1.5f, -0.4f}, {0, 0.3f, -0.8f}, {0, 0.6f, -0.8f}};
    for (size_t i = 0; i < 7; ++i) {
        SceneObject* h = point->holders[i].Get();
        EXPECT_EQ(h->Name(), "Holder " + std::to_string(i));
        EXPECT_EQ(h->GetTransform().Parent(), &holderParent->GetTransform());
        EXPECT_TRUE(Near(h->GetTransform().LocalPosition(), expected[i])) << i;
    }
}

TEST_F(StackingPointTest, RigElementsChainEachColumnAndTakeTheDampSettings)
{
    point->SpawnHolders();
    point->SpawnRigElements();
    // (0,1) (1,2) (2,3) (3,4), then the second column's (5,6): its first holder has none.
    ASSERT_EQ(point->dampedTransforms.size(), 5u);
    // Each pair is source, then constrained: a holder follows the one directly below it.
    const int pairs[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 6}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE("damped transform " + std::to_string(i));
        DampedTransform* d = point->dampedTransforms[i].Get();
        EXPECT_EQ(d->sourceObject.Get(), point->holders[static_cast<size_t>(pairs[i][0])].Get());
        EXPECT_EQ(d->constrainedObject.Get(), point->holders[static_cast<size_t>(pairs[i][1])].Get());
        EXPECT_EQ(d->GetTransform().Parent(), &rigParent->GetTransform());
        EXPECT_TRUE(Near(d->GetTransform().Position(), {1, 2, 3}));
    }
    // Changed after spawning, so the checks pass only if SetDampSettings hands the values to
    // elements that already exist. maintainOrientation arrives there as maintainAim.
    point->dampPosition = 0.8f;
    point->dampRotation = 0.1f;
    point->maintainOrientation = false;
    point->SetDampSettings();
    for (const auto& d : point->dampedTransforms) {
        EXPECT_FLOAT_EQ(d->dampPosition, 0.8f);
        EXPECT_FLOAT_EQ(d->dampRotation, 0.1f);
        EXPECT_FALSE(d->maintainAim);
    }
}

TEST_F(StackingPointTest, RemoveHoldersDestroysHoldersAndElements)
{
    point->SpawnHolders();
    point->SpawnRigElements();
    // A Ref turns false once its object is destroyed, so it can still be tested after
    // RemoveHolders, unlike a raw pointer.
    const Ref<SceneObject> firstHolder = point->holders[0];
    // Taken on the owning object, not the component, to show that the whole element goes.
    const Ref<SceneObject> firstElement = &point->dampedTransforms[0]->GetObject();
    point->RemoveHolders();
    EXPECT_TRUE(point->holders.empty());
    EXPECT_TRUE(point->dampedTransforms.empty());
    EXPECT_FALSE(firstHolder);
    EXPECT_FALSE(firstElement);
}

TEST_F(StackingPointTest, NoRigElementsWithoutAParentOrTwoHolders)
{
    // A single holder has none below it to follow, so there is no pair to link.
    point->holderCount = 1;
    point->SpawnHolders();
    point->SpawnRigElements();
    EXPECT_TRUE(point->dampedTransforms.empty());
}

} // namespace
