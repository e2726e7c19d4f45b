#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// A figure with an arm and a body: the swing turns the arm down and back,
// the run bobs the body; the arm rests turned 90 degrees about Y.
class PosedMiner : public WorldTest {
protected:
    Animator* anim = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* body = nullptr;
    const Quat armRest = Quat::Euler(0, 90, 0);
    const Vec3 bodyRest{0, 0.5f, 0};

    void SetUp() override
    {
        SceneObject* miner = Make("Miner");
        body = Make("Body");
        body->GetTransform().SetParent(&miner->GetTransform());
        body->GetTransform().SetLocalPosition(bodyRest);
        arm = Make("Arm");
        arm->GetTransform().SetParent(&body->GetTransform());
        arm->GetTransform().SetLocalRotation(armRest);
        anim = miner->AddComponent<Animator>();
        anim->crossFade = 0.0f;
        anim->parameters = {{"isMoving", AnimatorParameterType::Bool}, {"Mine", AnimatorParameterType::Bool}};
        using P = AnimatorTrackProperty;
        AnimatorState idle{"Idle", 1.0f};
        AnimatorState run{"Run", 1.0f};
        run.tracks = {{body, P::Position, {{0, {0, 0, 0}}, {0.5f, {0, 0.2f, 0}}, {1, {0, 0, 0}}}}};
        AnimatorState swing{"Swing", 1.0f, 1.0f, "", false};
        swing.tracks = {{arm, P::Rotation, {{0, {0, 0, 0}}, {0.5f, {-90, 0, 0}}, {0.75f, {30, 0, 0}}}}};
        anim->states = {idle, run, swing};
        using M = AnimatorConditionMode;
        anim->transitions = {{"*", "Swing", {{"Mine", M::If}}},
                             {"Swing", "Idle", {{"Mine", M::IfNot}}},
                             {"Idle", "Run", {{"isMoving", M::If}}},
                             {"Run", "Idle", {{"isMoving", M::IfNot}}}};
    }
    Quat ArmTurn() const { return arm->GetTransform().LocalRotation(); }
    Vec3 BodyAt() const { return body->GetTransform().LocalPosition(); }
    // Steps whole frames until `seconds` of the current state have passed.
    void Play(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

// Keys are offsets from the rest pose, eased between keys and held past the
// last one of a state that does not loop; a looping state wraps.
TEST_F(PosedMiner, StatesPoseThePartsFromTheirRest)
{
    anim->SetBool("Mine", true);
    Step(); // enters the swing at its start
    EXPECT_TRUE(Near(ArmTurn(), armRest));
    Play(0.25f); // half way to the first key, eased: half the angle
    EXPECT_TRUE(Near(ArmTurn(), armRest * Quat::Euler(-45, 0, 0), 1e-3f));
    Play(0.25f);
    EXPECT_TRUE(Near(ArmTurn(), armRest * Quat::Euler(-90, 0, 0), 1e-3f));
    Play(1.0f); // past the last key: held
    EXPECT_TRUE(Near(ArmTurn(), armRest * Quat::Euler(30, 0, 0), 1e-3f));
    EXPECT_TRUE(Near(BodyAt(), bodyRest)) << "a part the state does not key rests";

    anim->SetBool("Mine", false);
    anim->SetBool("isMoving", true);
    Step(2); // idle, then run
    EXPECT_EQ(anim->CurrentStateName(), "Run");
    EXPECT_TRUE(Near(ArmTurn(), armRest)) << "the arm is back at rest once the swing is left";
    Play(0.5f);
    EXPECT_TRUE(Near(BodyAt(), bodyRest + Vec3{0, 0.2f, 0}, 1e-3f));
    Play(1.0f); // a loop later: the same place
    EXPECT_TRUE(Near(BodyAt(), bodyRest + Vec3{0, 0.2f, 0}, 1e-3f));
}

// A new state's pose is reached over the cross-fade, from wherever the parts
// were; a disabled animator leaves every part at rest.
TEST_F(PosedMiner, ChangesOfStateBlendAndDisablingRests)
{
    anim->crossFade = 0.2f;
    anim->SetBool("Mine", true);
    Step();
    Play(0.5f);
    const Quat raised = ArmTurn();
    EXPECT_FALSE(Near(raised, armRest));
    anim->SetBool("Mine", false);
    Step(); // into idle: still where the swing left it
    EXPECT_TRUE(Near(ArmTurn(), raised, 1e-3f));
    Play(0.1f); // half way back
    const float half = Quat::Angle(ArmTurn(), armRest);
    EXPECT_GT(half, 10.0f);
    EXPECT_LT(half, Quat::Angle(raised, armRest));
    Play(0.15f);
    EXPECT_TRUE(Near(ArmTurn(), armRest, 1e-3f));

    anim->SetBool("isMoving", true);
    Play(0.6f);
    EXPECT_FALSE(Near(BodyAt(), bodyRest));
    anim->SetEnabled(false);
    EXPECT_TRUE(Near(BodyAt(), bodyRest));
    EXPECT_TRUE(Near(ArmTurn(), armRest));
}

TEST(AnimatorPoseContent, TracksWithoutTargetsOrOutOfOrderKeysAreNamed)
{
    SteppedClock clock;
    World world{clock};
    MemoryLogSink log;
    SceneObject* miner = world.CreateObject("Miner");
    SceneObject* part = world.CreateObject("Part");
    auto* anim = miner->AddComponent<Animator>();
    anim->crossFade = 0.0f;
    AnimatorState idle{"Idle", 1.0f};
    idle.tracks = {{nullptr, AnimatorTrackProperty::Rotation, {{0, {10, 0, 0}}}},
                   {part, AnimatorTrackProperty::Position, {{1, {0, 2, 0}}, {0, {0, 1, 0}}}}};
    anim->states = {idle};
    world.Frames(1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "state \"Idle\", track 0: no target"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "track 1: keys out of time order"), 1);
    EXPECT_NEAR(part->GetTransform().LocalPosition().y, 1.0f, 0.05f); // sorted: starts at the key of time 0
}

} // namespace
