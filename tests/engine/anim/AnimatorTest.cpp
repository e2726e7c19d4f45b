/*
 * Checks the animator as a state machine: setting parameters by name or hashed id, taking
 * transitions, and advancing time inside a state. Most tests share one miner whose tables are
 * filled in SetUp. Each test sets parameters, steps the world, then reads the state back, because
 * a parameter changes the state only when a frame runs. A frame here is 1/60 s, so frame counts
 * stand for seconds. The last test builds a world of its own, because it needs deliberately broken
 * tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Published FNV-1a (32-bit) values: ids must not change between builds.
struct HashCase {
    const char* name;
    uint32_t hash;
};

class AnimatorHash : public testing::TestWithParam<HashCase> {};

TEST_P(AnimatorHash, IsFnv1aOfTheName)
{
    // StringToHash returns a signed id, so the cast compares bit patterns. 0xe40c292c is above the
    // largest int and would read as a negative number without it.
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash(GetParam().name)), GetParam().hash);
}

INSTANTIATE_TEST_SUITE_P(Names, AnimatorHash,
                         testing::Values(HashCase{"", 0x811c9dc5u}, HashCase{"a", 0xe40c292cu},
                                         HashCase{"foobar", 0xbf9cf968u}));

// The miner: idle, run, and a swing whose speed follows a float parameter.
class MinerAnimator : public WorldTest {
protected:
    Animator* anim = nullptr;
    std::vector<std::string> entered;

    void SetUp() override
    {
        anim = Make("Miner")->AddComponent<Animator>();
        // The multiplier starts at 1, so a swing plays at its normal speed until a test sets
        // another value. The false before it is the unused bool default.
        anim->parameters = {{"isMoving", AnimatorParameterType::Bool},
                            {"Mine", AnimatorParameterType::Bool},
                            {"MiningSpeedMultiplier", AnimatorParameterType::Float, false, 1.0f},
                            {"Cheer", AnimatorParameterType::Trigger}};
        anim->states = {{"Idle", 2.0f}, {"Run", 0.8f}, {"Swing", 1.0f, 1.0f, "MiningSpeedMultiplier", false},
                        {"Cheer", 1.0f, 1.0f, "", false}};
        using M = AnimatorConditionMode;
        // "*" matches whichever state is current, so Mine starts a swing from idle, run or cheer.
        // The last entry has no conditions and leaves by exit time alone: 1.0 is one full play of
        // the state.
        anim->transitions = {
            {"*", "Swing", {{"Mine", M::If}}},
            {"Swing", "Idle", {{"Mine", M::IfNot}}},
            {"Idle", "Run", {{"isMoving", M::If}}},
            {"Run", "Idle", {{"isMoving", M::IfNot}}},
            {"Idle", "Cheer", {{"Cheer", M::If}}},
            {"Cheer", "Idle", {}, 1.0f},
        };
        // Subscribed after the component is added. The start state never appears in the list: the
        // run test expects it to begin with "Run", not "Idle".
        anim->OnStateEntered.Subscribe([this](const std::string& s) { entered.push_back(s); });
    }
};

TEST_F(MinerAnimator, ParametersByNameAndByIdAreTheSame)
{
    const int isMoving = Animator::StringToHash("isMoving");
    const int speed = Animator::StringToHash("MiningSpeedMultiplier");
    EXPECT_FALSE(anim->GetBool("isMoving"));
    EXPECT_FLOAT_EQ(anim->GetFloat(speed), 1.0f); // the authored default

    anim->SetBool(isMoving, true);
    EXPECT_TRUE(anim->GetBool("isMoving"));
    anim->SetFloat("MiningSpeedMultiplier", 2.5f);
    EXPECT_FLOAT_EQ(anim->GetFloat(speed), 2.5f);
    EXPECT_TRUE(anim->HasParameter(speed));
    // Ids are case-sensitive. Asking for an unknown id is a plain question and logs nothing, which
    // the empty log below confirms; setting an unknown parameter does warn.
    EXPECT_FALSE(anim->HasParameter(Animator::StringToHash("ismoving")));
    EXPECT_EQ(log.entries.size(), 0u);
}

TEST_F(MinerAnimator, RunsIdleRunSwingAsTheParametersSay)
{
    // Read before any frame has run. The fixture sets no defaultState, so the first state in the
    // table is the current one.
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetBool("isMoving", true);
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Run");

    // The swing is reachable from any state, and leaves to idle.
    anim->SetBool("Mine", true);
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Swing");
    Step(5);
    EXPECT_EQ(anim->CurrentStateName(), "Swing"); // no re-entry while Mine holds
    anim->SetBool("Mine", false);
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    Step(); // still moving: one transition a frame, so Run comes next frame
    EXPECT_EQ(anim->CurrentStateName(), "Run");
    // The list holds one entry for each change. A swing that re-entered itself during the five
    // held frames would show here as extra "Swing" entries, even though the state name stayed the
    // same.
    EXPECT_EQ(entered, (std::vector<std::string>{"Run", "Swing", "Idle", "Run"}));
}

TEST_F(MinerAnimator, SwingSpeedFollowsTheMultiplier)
{
    const float miningTime = 0.5f;
    // The multiplier is one over the wanted time: a 1 s swing that should take 0.5 s needs 1 / 0.5
    // = 2.
    anim->SetFloat("MiningSpeedMultiplier", 1.0f / miningTime);
    anim->SetBool("Mine", true);
    // This frame only enters the swing, at time 0. The 15 frames that follow give 15/60 s * 2 =
    // 0.5; counting the entering frame as well would give about 0.53.
    Step();
    ASSERT_TRUE(anim->IsInState("Swing"));
    EXPECT_FLOAT_EQ(anim->CurrentSpeed(), 2.0f);
    Step(15); // a quarter second: half the swing at twice the speed
    EXPECT_NEAR(anim->NormalizedTime(), 0.5f, 1e-4f);
    Step(30); // a non-looping state stops at its end
    EXPECT_FLOAT_EQ(anim->NormalizedTime(), 1.0f);

    anim->speed = 0.0f; // the whole animator can be frozen
    // The swing already rests at its end, where its time would hold at any speed. The parameters
    // therefore ask for idle and then run, whose time would otherwise move, before the two
    // readings are compared.
    anim->SetBool("Mine", false);
    Step();
    anim->SetBool("isMoving", true);
    Step();
    const float before = anim->NormalizedTime();
    Step(10);
    EXPECT_EQ(anim->NormalizedTime(), before);
}

// Entering takes one frame, and 59 more reach 59/60 of the 1 s state, just short of the exit time.
// Two further frames make 61/60, so the check doesn't depend on how the sum rounds at exactly 1. A
// trigger still set would send idle back to cheer within the last five frames.
TEST_F(MinerAnimator, TriggerIsConsumedAndExitTimeEndsTheState)
{
    anim->SetTrigger("Cheer");
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Cheer");
    Step(59);
    EXPECT_EQ(anim->CurrentStateName(), "Cheer");
    Step(2); // one play of 1 s has run
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    Step(5);
    EXPECT_EQ(anim->CurrentStateName(), "Idle"); // the trigger was used up
}

// Covers three faults: an unknown name, a float written to a bool, and an unknown id. The repeated
// "Jump" must give a single warning, so a call made every frame can't flood the log. For the id
// the message can only quote the number, as a hash doesn't lead back to its name.
TEST_F(MinerAnimator, UnknownOrMistypedParametersWarnOnceAndChangeNothing)
{
    anim->SetBool("Jump", true);
    anim->SetBool("Jump", true);
    anim->SetFloat("Mine", 3.0f);
    anim->SetBool(Animator::StringToHash("Dig"), true);
    EXPECT_FALSE(anim->GetBool("Mine"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "parameter \"Jump\" does not exist"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"Mine\" is a bool parameter, not a float"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "with id"), 1);
    // Had the float write reached Mine, the "*" transition would start a swing on this frame.
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

// Parameters can still be set while the animator is disabled. The value is kept, and the
// transition it allows is taken on the first frame after enabling.
TEST_F(MinerAnimator, DisabledAnimatorHoldsItsState)
{
    anim->SetEnabled(false);
    anim->SetBool("isMoving", true);
    Step(5);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetEnabled(true);
    Step();
    EXPECT_EQ(anim->CurrentStateName(), "Run");
}

TEST(AnimatorContent, BrokenTransitionsAreNamedAndSkipped)
{
    SteppedClock clock;
    World world(clock);
    MemoryLogSink log;
    auto* anim = world.CreateObject("Miner")->AddComponent<Animator>();
    anim->parameters = {{"speed", AnimatorParameterType::Float}};
    anim->states = {{"Idle"}, {"Run"}};
    // Three broken transitions come before one sound one, all leaving idle. Each error quotes the
    // table index, since three of them share the same two state names. The first has no conditions
    // at all, so it would be free to fire at once if it were not skipped.
    anim->transitions = {{"Idle", "Fly", {}},
                         {"Idle", "Run", {{"isMoving", AnimatorConditionMode::If}}},
                         {"Idle", "Run", {{"speed", AnimatorConditionMode::If}}},
                         {"Idle", "Run", {{"speed", AnimatorConditionMode::Greater, 0.5f}}}};
    anim->defaultState = "Sleep";
    world.Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "transition 0 (\"Idle\" to \"Fly\"): no such state"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "transition 1 (\"Idle\" to \"Run\"): no parameter \"isMoving\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "transition 2 (\"Idle\" to \"Run\"): condition on float parameter"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "default state \"Sleep\" does not exist"));
    // Reached through the fallback from the missing default state to the first one. Speed is still
    // 0, so the sound transition, which needs more than 0.5, has to wait for the 1.0 set below.
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetFloat("speed", 1.0f);
    world.Frame();
    EXPECT_EQ(anim->CurrentStateName(), "Run"); // the sound transition still works
}

} // namespace
