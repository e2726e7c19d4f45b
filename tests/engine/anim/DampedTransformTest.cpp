#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/DampedTransform.h"
#include "engine/anim/Rig.h"
#include "engine/anim/RigBuilder.h"
#include "engine/core/SceneObject.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// A stack point carrying two holders, the upper one hung from the lower one
// by a damped constraint on a rig object, as the stack's sway is built.
class StackRig : public WorldTest {
protected:
    SceneObject* miner = nullptr;
    SceneObject* lower = nullptr;
    SceneObject* upper = nullptr;
    DampedTransform* damped = nullptr;
    RigBuilder* builder = nullptr;

    void SetUp() override
    {
        miner = Make("Miner");
        lower = Make("Holder 0");
        upper = Make("Holder 1");
        lower->GetTransform().SetParent(&miner->GetTransform());
        upper->GetTransform().SetParent(&miner->GetTransform());
        upper->GetTransform().SetLocalPosition({0, 1, 0});

        SceneObject* rigObject = Make("Rig");
        rigObject->GetTransform().SetParent(&miner->GetTransform());
        Rig* rig = rigObject->AddComponent<Rig>();
        SceneObject* element = Make("Damped");
        element->GetTransform().SetParent(&rigObject->GetTransform());
        damped = element->AddComponent<DampedTransform>();
        damped->sourceObject = lower;
        damped->constrainedObject = upper;
        damped->maintainAim = false;

        builder = miner->AddComponent<RigBuilder>();
        builder->layers = {{rig, true}};
    }

    Vec3 UpperPosition() const { return upper->GetTransform().Position(); }
};

TEST_F(StackRig, LagsBehindTheSourceAndSettlesOnTheRestOffset)
{
    Step(); // binds at rest
    EXPECT_TRUE(Near(UpperPosition(), {0, 1, 0}));
    miner->GetTransform().SetPosition({1, 0, 0});
    Step();
    // Half the gap is left after 1/60 s at a damping of 0.5.
    EXPECT_NEAR(UpperPosition().x, 0.5f, 1e-4f);
    Step();
    EXPECT_NEAR(UpperPosition().x, 0.75f, 1e-4f);
    Step(60);
    EXPECT_TRUE(Near(UpperPosition(), {1, 1, 0}, 1e-4f));
}

struct DampingCase {
    float damp;
    float afterOneFrame; // share of a unit jump covered
};

class DampingShare : public StackRig, public testing::WithParamInterface<DampingCase> {};

TEST_P(DampingShare, CoversTheExpectedShareOfAJump)
{
    damped->dampPosition = GetParam().damp;
    Step();
    miner->GetTransform().SetPosition({1, 0, 0});
    Step();
    EXPECT_NEAR(UpperPosition().x, GetParam().afterOneFrame, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Dampings, DampingShare,
                         testing::Values(DampingCase{0.0f, 1.0f}, DampingCase{0.25f, 0.75f}, DampingCase{0.9f, 0.1f},
                                         DampingCase{1.0f, 0.0f}, DampingCase{-3.0f, 1.0f}, DampingCase{7.0f, 0.0f}));

TEST_F(StackRig, SameSwayAtAnyFrameRate)
{
    Step();
    miner->GetTransform().SetPosition({1, 0, 0});
    const float layerWeight = 1.0f;
    damped->Evaluate(1.0f / 60.0f, layerWeight);
    damped->Evaluate(1.0f / 60.0f, layerWeight);
    const float twoShort = UpperPosition().x;

    miner->GetTransform().SetPosition({0, 0, 0});
    Step(120);
    miner->GetTransform().SetPosition({1, 0, 0});
    damped->Evaluate(1.0f / 30.0f, layerWeight);
    EXPECT_NEAR(UpperPosition().x, twoShort, 1e-4f);
}

TEST_F(StackRig, MaintainAimLeansAlongTheLagAndStraightensWhenSettled)
{
    damped->maintainAim = true;
    Step();
    miner->GetTransform().SetPosition({1, 0, 0});
    Step();
    // The upper holder trails to -x, so its up leans back toward the source's
    // lag: from the lower holder towards the upper one.
    const Vec3 up = upper->GetTransform().Up();
    const Vec3 arm = (UpperPosition() - lower->GetTransform().Position()).Normalized();
    EXPECT_GT(Vec3::Dot(up, arm), 0.9999f);
    EXPECT_LT(up.x, -0.1f);
    Step(90);
    EXPECT_TRUE(Near(upper->GetTransform().Rotation(), Quat::Identity(), 1e-4f));
}

TEST_F(StackRig, LayerSwitchedOffGoesRigidAndComesBackWithoutAJump)
{
    Step();
    miner->GetTransform().SetPosition({1, 0, 0});
    Step(); // swaying: half way
    builder->layers[0].active = false; // as a swing does, writing the flag
    Step();
    EXPECT_TRUE(Near(UpperPosition(), {1, 1, 0})); // back at rest on the miner
    miner->GetTransform().SetPosition({3, 0, 0});
    Step();
    EXPECT_TRUE(Near(UpperPosition(), {3, 1, 0})); // rigid with its parent

    builder->SetLayerActive(0, true);
    Step();
    EXPECT_TRUE(Near(UpperPosition(), {3, 1, 0}));
    miner->GetTransform().SetPosition({4, 0, 0});
    Step();
    EXPECT_NEAR(UpperPosition().x, 3.5f, 1e-4f);
}

TEST_F(StackRig, OutOfRangeLayerAndMissingObjectsAreReported)
{
    builder->SetLayerActive(3, false);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no layer 3 (it has 1)"));
    damped->sourceObject = nullptr;
    Step(3);
    EXPECT_EQ(log.Count(LogLevel::Warning, "needs a source and a different constrained object"), 1);
    EXPECT_TRUE(Near(UpperPosition(), {0, 1, 0}));
}

TEST(DampedChain, TopOfTheStackSwaysMostAndTheWholeColumnSettles)
{
    // A column of five holders, each after the first hung from the one
    // below, as the stack builds them; the miner runs for a second and stops.
    SteppedClock clock;
    World world(clock);
    SceneObject* miner = world.CreateObject("Miner");
    SceneObject* rigObject = world.CreateObject("Rig");
    rigObject->GetTransform().SetParent(&miner->GetTransform());
    Rig* rig = rigObject->AddComponent<Rig>();
    std::vector<SceneObject*> holders;
    for (int i = 0; i < 5; ++i) {
        SceneObject* h = world.CreateObject("Holder " + std::to_string(i));
        h->GetTransform().SetParent(&miner->GetTransform());
        h->GetTransform().SetLocalPosition({0, 0.5f * static_cast<float>(i + 1), 0});
        holders.push_back(h);
    }
    for (int i = 0; i + 1 < 5; ++i) {
        SceneObject* element = world.CreateObject("Damped");
        element->GetTransform().SetParent(&rigObject->GetTransform());
        auto* d = element->AddComponent<DampedTransform>();
        d->sourceObject = holders[static_cast<size_t>(i)];
        d->constrainedObject = holders[static_cast<size_t>(i + 1)];
        d->dampPosition = 0.6f;
        d->dampRotation = 0.6f;
        d->maintainAim = true;
    }
    miner->AddComponent<RigBuilder>()->layers = {{rig, true}};
    world.Frame();

    for (int f = 0; f < 60; ++f) {
        miner->GetTransform().Translate({4.0f / 60.0f, 0, 0});
        world.Frame();
    }
    // Running along +x, each holder trails the one below it a little more.
    float lastLag = 0.0f;
    for (int i = 1; i < 5; ++i) {
        const float lag = miner->GetTransform().Position().x - holders[static_cast<size_t>(i)]->GetTransform().Position().x;
        EXPECT_GT(lag, lastLag + 1e-3f) << "holder " << i;
        lastLag = lag;
    }
    world.Frames(180);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Near(holders[static_cast<size_t>(i)]->GetTransform().LocalPosition(),
                         {0, 0.5f * static_cast<float>(i + 1), 0}, 1e-3f))
            << "holder " << i;
        EXPECT_TRUE(Near(holders[static_cast<size_t>(i)]->GetTransform().Rotation(), Quat::Identity(), 1e-3f));
    }
}

// Moves its object in the after-update step, as a follow camera does.
class LateMover : public Component {
    ENGINE_OBJECT(LateMover)
public:
    void OnLateFrame() override { GetTransform().Translate({1, 0, 0}); }
};

ENGINE_DEFINE_TYPE(LateMover, Component) {}

TEST_F(StackRig, EvaluatedAfterTheAfterUpdateSteps)
{
    // Only the lower holder moves; the upper one reaches the new place in the
    // same frame only if the rig runs after the after-update steps.
    damped->dampPosition = 0.0f;
    Step();
    lower->AddComponent<LateMover>();
    Step(2);
    EXPECT_NEAR(lower->GetTransform().Position().x, 2.0f, 1e-5f);
    EXPECT_NEAR(UpperPosition().x, 2.0f, 1e-5f);
}

} // namespace
