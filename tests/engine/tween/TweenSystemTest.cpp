// Lifetime of tweens: kill and complete, loops, timing modes, destroyed
// targets and owners, kill-all, and handles that outlive their tween.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/WorldFixture.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenInternal.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

using namespace engine;

namespace {

class TweenSystemTest : public WorldTest {
protected:
    SceneObject* obj = Make("Mover");
    Transform& tr = obj->GetTransform();
    int starts = 0, updates = 0, completions = 0;

    // Gives a tween linear timing and hooks it to the fixture's counters. The counters are shared,
    // so with several counted tweens in a test they hold the sum over all of them.
    Tween Counted(Tween t)
    {
        return t.SetEase(Ease::Linear)
            .OnStart([this] { ++starts; })
            .OnUpdate([this] { ++updates; })
            .OnComplete([this] { ++completions; });
    }
};

TEST_F(TweenSystemTest, KillStopsWhereItIsAndCallsNothing)
{
    Tween t = Counted(Tweens::Move(tr, {10, 0, 0}, 1.0f));
    Step(30);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    // Long enough to pass the 1 s end, so a tween that was still running would show in x and in
    // the counters.
    Step(60);
    EXPECT_NEAR(tr.Position().x, 5.0f, 1e-3f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenSystemTest, CompleteJumpsToTheEndAndRunsTheCompletion)
{
    Tween t = Counted(Tweens::Move(tr, {10, 0, 0}, 1.0f));
    Step(30);
    t.Complete();
    EXPECT_EQ(tr.Position(), Vec3(10, 0, 0));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
    t.Complete(); // a second time on a dead handle does nothing
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenSystemTest, KillWithCompleteAndCompleteBeforeTheFirstStep)
{
    Tween a = Counted(Tweens::Move(tr, {10, 0, 0}, 1.0f));
    // Finishing a tween that was never stepped still runs its start callback before it ends, hence
    // one start and one completion.
    a.Kill(true);
    EXPECT_EQ(tr.Position(), Vec3(10, 0, 0));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completions, 1);

    SceneObject* other = Make();
    Tween b = Counted(Tweens::Move(other->GetTransform(), {0, 4, 0}, 1.0f));
    // Passing false silences the start callback as well as the completion, so both counters keep
    // the values left by the first tween.
    b.Complete(false);
    EXPECT_EQ(other->GetTransform().Position(), Vec3(0, 4, 0));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenSystemTest, KeptAliveTweenStaysCompleteUntilKilled)
{
    Tween t = Tweens::Move(tr, {1, 0, 0}, 0.5f).SetAutoKill(false);
    EXPECT_FALSE(t.IsComplete());
    Step(30);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    // A finished tween that is kept alive is still active as a handle, but it no longer counts as
    // tweening its target.
    EXPECT_FALSE(Tweens::IsTweening(tr));
    Step(10);
    EXPECT_TRUE(t.IsComplete());
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsComplete());
}

// A swing that is aborted from its own update callback, as a miner who starts
// walking does: the kill must take at once and the completion never run.
TEST_F(TweenSystemTest, KillFromItsOwnUpdateCallback)
{
    bool walking = false;
    // Declared apart from the assignment because the update callback captures the handle by
    // reference and must find the finished handle in it.
    Tween swing;
    swing = Tweens::LookAt(tr, {5, 0, 5}, 1.0f)
                .OnUpdate([&] {
                    ++updates;
                    if (walking)
                        swing.Kill();
                })
                .OnComplete([&] { ++completions; });
    Step(10);
    walking = true;
    Step();
    EXPECT_FALSE(swing.IsActive());
    // Read after the step that did the kill, because the callback counts that frame before it
    // kills.
    const int updatesAtKill = updates;
    Step(60);
    EXPECT_EQ(updates, updatesAtKill);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenSystemTest, ChainedThroughCompletionCallbacks)
{
    // A pulse: grow to 1.7, then (started from the completion) back to 1.
    Tweens::Scale(tr, 1.7f, 0.3f).SetEase(Ease::InElastic).OnComplete([this] {
        Tweens::Scale(tr, 1.0f, 0.3f).OnComplete([this] { ++completions; });
    });
    // 0.3 s is 18 frames, so the growth ends here and its completion creates the shrink. The
    // shrink needs 18 frames of its own, and the wait below leaves one to spare.
    Step(18);
    EXPECT_TRUE(Near(tr.LocalScale(), {1.7f, 1.7f, 1.7f}, 1e-4f));
    Step(19);
    EXPECT_TRUE(Near(tr.LocalScale(), {1, 1, 1}, 1e-4f));
    EXPECT_EQ(completions, 1);
}

// The unnamed namespace keeps this apart from the struct of the same name, with other fields, in
// the sequence tests.
struct LoopCase {
    const char* name;
    // The total number of plays, with -1 for endless.
    int loops;
    LoopType type;
    int frames;
    float x;
    bool active;
};

class TweenLoops : public WorldTest, public testing::WithParamInterface<LoopCase> {};

// A 0.5 s linear move from x 0 to 10.
TEST_P(TweenLoops, Position)
{
    const LoopCase c = GetParam();
    Transform& t = Make()->GetTransform();
    Tween tween = Tweens::Move(t, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    Step(c.frames);
    EXPECT_NEAR(t.Position().x, c.x, 1e-3f);
    EXPECT_EQ(tween.IsActive(), c.active);
}

// One loop is 30 frames. At 45 a restart is halfway through its second play and a yoyo halfway
// back, so both give 5. An even number of yoyo loops ends at the start, an odd one at the end. At
// 615 the endless tweens have done 20 loops and 15 frames; 20 is even, so the yoyo is moving
// forward again and also shows 5.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoops,
    testing::Values(LoopCase{"RestartSecondLoop", 3, LoopType::Restart, 45, 5, true},
                    LoopCase{"RestartEnds", 3, LoopType::Restart, 90, 10, false},
                    LoopCase{"YoyoComingBack", 2, LoopType::Yoyo, 45, 5, true},
                    LoopCase{"YoyoEvenEndsAtStart", 2, LoopType::Yoyo, 60, 0, false},
                    LoopCase{"YoyoOddEndsAtEnd", 3, LoopType::Yoyo, 90, 10, false},
                    LoopCase{"EndlessYoyo", -1, LoopType::Yoyo, 615, 5, true},
                    LoopCase{"EndlessRestart", -1, LoopType::Restart, 615, 5, true}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST_F(TweenSystemTest, CompletingAnEndlessYoyoLandsOnTheEndValue)
{
    Tween t = Counted(Tweens::Move(tr, {10, 0, 0}, 0.5f).SetLoops(-1, LoopType::Yoyo));
    Step(45); // on the way back
    // An endless tween has no last loop to take an end from. Completion uses the end value, 10,
    // even though the yoyo is at 5 and heading for 0.
    t.Complete();
    EXPECT_EQ(tr.Position(), Vec3(10, 0, 0));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenSystemTest, SpeedBasedDurationFollowsTheDistance)
{
    tr.SetPosition({2, 0, 0});
    // The distance is taken from where the target stands when the tween starts: 2 to 12 is 10
    // units, at 4 units/s 2.5 s. After 30 frames it has covered 2 units and stands at 4.
    Tween t = Tweens::Move(tr, {12, 0, 0}, 4.0f).SetSpeedBased().SetEase(Ease::Linear);
    EXPECT_EQ(t.Duration(), 0.0f); // unknown until it starts
    Step(30);
    EXPECT_FLOAT_EQ(t.Duration(), 2.5f);
    EXPECT_NEAR(tr.Position().x, 4.0f, 1e-3f);

    // Degrees per second for rotations.
    SceneObject* hand = Make("Hand");
    // 60 degrees at 120 degrees/s take 0.5 s.
    Tween turn = Tweens::Rotate(hand->GetTransform(), {0, 0, 60}, 120.0f).SetSpeedBased();
    Step();
    EXPECT_NEAR(turn.Duration(), 0.5f, 1e-4f);
}

// Under a time scale of 0 only real-time tweens move, speed-based or not.
struct TimeCase {
    const char* name;
    bool realTime;
    bool speedBased;
    float x; // after 30 frames
};

class TimeScaleZero : public WorldTest, public testing::WithParamInterface<TimeCase> {};

TEST_P(TimeScaleZero, OnlyRealTimeTweensMove)
{
    const TimeCase c = GetParam();
    world.time.timeScale = 0.0f;
    Transform& t = Make()->GetTransform();
    // 1 s for 10 units either way: duration 1, or speed 10.
    Tweens::Move(t, {10, 0, 0}, c.speedBased ? 10.0f : 1.0f)
        .SetEase(Ease::Linear)
        .SetSpeedBased(c.speedBased)
        .SetRealTime(c.realTime);
    Step(30);
    EXPECT_NEAR(t.Position().x, c.x, 1e-3f);
}

// The real-time cases run 0.5 s in 30 frames and cover 5 of the 10 units, whether given as a
// duration or as a speed. The scaled ones get no time and stay at 0.
INSTANTIATE_TEST_SUITE_P(Modes, TimeScaleZero,
                         testing::Values(TimeCase{"Scaled", false, false, 0}, TimeCase{"ScaledSpeed", false, true, 0},
                                         TimeCase{"RealTime", true, false, 5},
                                         TimeCase{"RealTimeSpeed", true, true, 5}),
                         [](const testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

TEST_F(TweenSystemTest, HalfTimeScaleHalvesScaledTweensOnly)
{
    world.time.timeScale = 0.5f;
    SceneObject* other = Make();
    Tweens::Move(tr, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Tweens::Move(other->GetTransform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetRealTime();
    // 30 frames are 0.25 s of scaled time but 0.5 s of real time, so the same move reaches 2.5 on
    // one object and 5 on the other.
    Step(30);
    EXPECT_NEAR(tr.Position().x, 2.5f, 1e-3f);
    EXPECT_NEAR(other->GetTransform().Position().x, 5.0f, 1e-3f);
}

TEST_F(TweenSystemTest, DestroyedTargetStopsTheTweenSilently)
{
    Tween t = Counted(Tweens::Move(tr, {10, 0, 0}, 1.0f));
    Step(10);
    world.Destroy(obj); // at the end of this frame
    Step();
    // Destruction waits for the end of the frame, so the tween may still update during the step
    // above. The count is taken only after it.
    const int updatesBefore = updates;
    Step(60);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(updates, updatesBefore);
    EXPECT_EQ(completions, 0);
}

// Serves as a tween's owner that can be destroyed while the tween's target lives on.
class Watcher : public Component {
    ENGINE_OBJECT(Watcher)
public:
    int calls = 0;
};
ENGINE_DEFINE_TYPE(Watcher, Component) {}

TEST_F(TweenSystemTest, DestroyedOwnerStopsTheTweenSilently)
{
    auto* watcher = Make("Watcher")->AddComponent<Watcher>();
    Ref<Watcher> ref = watcher;
    Tween t = Tweens::Move(tr, {10, 0, 0}, 1.0f)
                  .SetOwner(watcher)
                  .OnUpdate([ref] { ref->calls++; }) // would crash once the owner is gone
                  .OnComplete([ref] { ref->calls += 100; });
    Step(10);
    // Only the component goes; the moved transform belongs to another object and stays. What stops
    // the tween is therefore the loss of its owner, not of its target.
    world.DestroyImmediate(watcher);
    const float x = tr.Position().x;
    Step(60);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(tr));
    EXPECT_EQ(tr.Position().x, x);
}

TEST_F(TweenSystemTest, DestroyedColourTargetAndKeptAliveTweenAreReleased)
{
    auto* image = obj->AddComponent<Image>();
    Tween fade = Counted(Tweens::ColorTo(*image, Color::Clear(), 1.0f));
    // Ends after 6 frames but keeps its slot. It is no longer being stepped when its target dies,
    // and still has to be released.
    Tween kept = Tweens::Move(tr, {1, 0, 0}, 0.1f).SetAutoKill(false);
    Step(10);
    EXPECT_TRUE(kept.IsComplete());
    world.DestroyImmediate(obj);
    // Gives the tween stage one run after the destruction, in which it finds the dead targets and
    // gives their slots back.
    Step();
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(kept.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweens::System().ActiveCount(), 0);
}

TEST_F(TweenSystemTest, KillAllStopsEverythingWithoutCompleting)
{
    SceneObject* other = Make();
    Counted(Tweens::Move(tr, {10, 0, 0}, 1.0f));
    // Finished after 6 frames and only kept alive, yet it still counts when everything is killed
    // below.
    Tween kept = Tweens::Scale(other->GetTransform(), 2.0f, 0.1f).SetAutoKill(false);
    Sequence seq = Tweens::NewSequence();
    seq.Append(Counted(Tweens::Move(other->GetTransform(), {0, 10, 0}, 1.0f)));
    seq.OnComplete([this] { ++completions; });
    Step(30);
    Tween late = Counted(Tweens::Rotate(tr, {0, 90, 0}, 1.0f)); // made this frame, not yet started

    // The four are the running move, the kept scale, the sequence and the late rotation. The move
    // inside the sequence goes with it and is not counted separately.
    EXPECT_EQ(Tweens::KillAll(), 4);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(kept.IsActive());
    EXPECT_FALSE(late.IsActive());
    // The late rotation had no step before the kill; an unchanged count shows that it never starts
    // afterwards.
    const int startsAtKill = starts;
    Step(60);
    EXPECT_NEAR(tr.Position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(other->GetTransform().Position().y, 5.0f, 1e-3f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(starts, startsAtKill);
    EXPECT_EQ(Tweens::System().ActiveCount(), 0);
}

TEST_F(TweenSystemTest, KillAllFromInsideACallback)
{
    SceneObject* other = Make();
    // Runs in the middle of the tween stage, on frame 30, while the other tween is halfway. The
    // kill has to work while the stage is going through its tweens.
    Tweens::Move(tr, {10, 0, 0}, 0.5f).OnComplete([] { Tweens::KillAll(); });
    Tween second = Counted(Tweens::Move(other->GetTransform(), {10, 0, 0}, 1.0f));
    Step(30);
    EXPECT_FALSE(second.IsActive());
    // Goes on to frame 70, past the 60 frames the second tween would have needed, so a surviving
    // tween would have completed.
    Step(40);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweens::KillAll(), 0);
}

// The stage keeps its list compact as it goes; a tween killed by a later
// tween's callback, and its slot given to a new tween, must not be stepped
// twice a frame through a stale entry.
TEST_F(TweenSystemTest, SlotOfATweenKilledByAnotherIsReusedCleanly)
{
    SceneObject* other = Make();
    Tween first = Tweens::Move(tr, {10, 0, 0}, 5.0f);
    Tweens::Move(other->GetTransform(), {1, 0, 0}, 0.1f).OnComplete([&] { first.Kill(); });
    Step(6);
    EXPECT_FALSE(first.IsActive());
    tr.SetPosition({0, 0, 0});
    Tween fresh = Counted(Tweens::Move(tr, {0, 6, 0}, 1.0f));
    // The test depends on the slot being reused; with another slot a stale entry could do no harm
    // here.
    EXPECT_EQ(fresh.Index(), first.Index());
    Step(30);
    EXPECT_NEAR(tr.Position().y, 3.0f, 1e-3f);
    // A tween stepped twice a frame would show 1 s elapsed, y at 6 and about twice the updates.
    EXPECT_NEAR(fresh.Elapsed(), 0.5f, 1e-4f);
    EXPECT_EQ(updates, 30);
}

TEST_F(TweenSystemTest, CompletingATargetLeavesTweensItsCompletionsStart)
{
    // A pulse chained through its completion: completing the transform's
    // tweens finishes the growth, and the shrink it starts plays normally.
    Tweens::Scale(tr, 2.0f, 1.0f).OnComplete([this] { Counted(Tweens::Scale(tr, 1.0f, 1.0f)); });
    Step(10);
    // The result counts only the growth. The shrink was created by its completion during this call
    // and must not be completed along with it.
    EXPECT_EQ(Tweens::Complete(tr), 1);
    EXPECT_EQ(tr.LocalScale(), Vec3(2, 2, 2));
    EXPECT_TRUE(Tweens::IsTweening(tr));
    // Half of the 1 s shrink from 2 to 1 gives 1.5.
    Step(30);
    EXPECT_NEAR(tr.LocalScale().x, 1.5f, 1e-3f);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenSystemTest, KillAndCompleteByTarget)
{
    SceneObject* other = Make();
    Counted(Tweens::Move(tr, {10, 0, 0}, 1.0f));
    Counted(Tweens::Scale(tr, 3.0f, 1.0f));
    Tween elsewhere = Counted(Tweens::Move(other->GetTransform(), {10, 0, 0}, 5.0f));
    Step(30);

    // Takes both tweens of this transform and leaves the one on the other object running; false
    // keeps their completion callbacks quiet.
    EXPECT_EQ(Tweens::Complete(tr, false), 2);
    EXPECT_EQ(tr.Position(), Vec3(10, 0, 0));
    EXPECT_EQ(tr.LocalScale(), Vec3(3, 3, 3));
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(elsewhere.IsActive());

    Counted(Tweens::Move(tr, {0, 0, 0}, 1.0f));
    Step(30);
    EXPECT_EQ(Tweens::Complete(tr), 1);
    EXPECT_EQ(completions, 1);

    // The target given is the scene object, while the tween was made on its transform; killing by
    // object reaches it too.
    EXPECT_EQ(Tweens::Kill(other), 1);
    EXPECT_FALSE(elsewhere.IsActive());
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenSystemTest, OldHandleNeverReachesTheTweenThatReusedItsSlot)
{
    Tween old = Tweens::Move(tr, {10, 0, 0}, 1.0f);
    old.Kill();
    Step(); // the slot is released at the end of the tween stage
    Tween fresh = Tweens::Move(tr, {0, 5, 0}, 1.0f).SetEase(Ease::Linear);
    // Without the reused slot the rest would prove nothing. Both handles now carry the same index,
    // so the index alone cannot tell a live tween from an old one.
    ASSERT_EQ(fresh.Index(), old.Index());
    EXPECT_FALSE(old.IsActive());
    // If any of these calls got through, the fresh tween would be dead, finished early or looping.
    // It is at half its way, 2.5, after 30 frames.
    old.Kill();
    old.Complete();
    old.SetLoops(-1);
    Step(30);
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_NEAR(tr.Position().y, 2.5f, 1e-3f);
}

// A path's waypoints go into the slot's kept list: a slot that held a longer
// path, taken by one written in place, follows the new points only.
TEST_F(TweenSystemTest, PathOnAReusedSlotFollowsOnlyItsOwnWaypoints)
{
    Tween old = Tweens::Path(tr, std::vector<Vec3>{{0, 0, 9}, {9, 0, 9}, {9, 9, 9}, {0, 9, 9}}, 1.0f);
    Step(5);
    old.Kill();
    Step();
    tr.SetPosition({0, 0, 0});
    std::vector<int> reached;
    Tween fresh = Tweens::Path(tr, {{0, 0, 2}, {2, 0, 2}}, 0.5f).OnWaypoint([&](int i) { reached.push_back(i); });
    // The old path had four waypoints and this one has two, so two stale points would be there to
    // follow if the slot's list were not cut to the new length.
    ASSERT_EQ(fresh.Index(), old.Index());
    Step(40);
    EXPECT_FALSE(fresh.IsActive());
    EXPECT_EQ(tr.Position(), Vec3(2, 0, 2));
    // Two waypoints give three calls: 0 for the start, then one for each point reached. A leftover
    // point from the old path would add more.
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
}

TEST_F(TweenSystemTest, PoolIsReusedOnceItHasGrown)
{
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 600; ++i)
        objects.push_back(Make());
    auto round = [&] {
        for (SceneObject* o : objects)
            Tweens::Move(o->GetTransform(), {1, 0, 0}, 0.05f);
        // The moves last 3 frames; the fourth leaves room for all of them to end and release their
        // slots before the next round.
        Step(4);
    };
    round();
    // Taken after the first round has grown the pool. Each later round needs 600 slots again,
    // which fit only if the earlier ones were given back.
    const size_t capacity = Tweens::System().Capacity();
    for (int i = 0; i < 5; ++i)
        round();
    EXPECT_EQ(Tweens::System().Capacity(), capacity);
    EXPECT_EQ(Tweens::System().ActiveCount(), 0);
}

TEST_F(TweenSystemTest, BadDurationsAndSpeedsFinishAtOnceWithAWarning)
{
    SceneObject* other = Make("Slow");
    Tweens::Move(tr, {3, 0, 0}, -1.0f);
    // No finite time covers 3 units at speed 0, so this too must jump to its end on the first
    // step, like the negative duration above.
    Tweens::Move(other->GetTransform(), {3, 0, 0}, 0.0f).SetSpeedBased();
    Step();
    EXPECT_EQ(tr.Position(), Vec3(3, 0, 0));
    EXPECT_EQ(other->GetTransform().Position(), Vec3(3, 0, 0));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "duration -1"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "speed 0"));
}

TEST_F(TweenSystemTest, TweensMadeByACallbackStartOnTheNextStage)
{
    Tween inner;
    // A duration of 0 completes on the first step, so the inner tween is created while the tween
    // stage is running. It is active at once but must wait for the next stage to start.
    Tweens::Move(tr, {1, 0, 0}, 0.0f).OnComplete([&] { inner = Counted(Tweens::Scale(tr, 2.0f, 1.0f)); });
    Step();
    EXPECT_TRUE(inner.IsActive());
    EXPECT_EQ(starts, 0);
    Step();
    EXPECT_EQ(starts, 1);
}

// Uses no fixture, because the world has to be destroyed inside the test while the handle lives
// on.
TEST(TweenHandle, IsSafeOnceTheWorldIsGone)
{
    Tween t;
    {
        // Declared before the world, which is built on it, and so destroyed after it.
        SteppedClock clock;
        World world(clock);
        SceneObject* o = world.CreateObject("Temp");
        t = Tweens::Move(o->GetTransform(), {1, 0, 0}, 1.0f);
        world.Frame();
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    t.Kill();
    t.Complete();
    t.SetEase(Ease::Linear).OnComplete([] {});
    EXPECT_EQ(Tweens::KillAll(), 0);
}

// Paths, shakes and timelines take their lists from what released tweens
// left: on storage that held longer paths and timelines before, a tween must
// play exactly as on a fresh world's. The same play, frame by frame, on a
// fresh world and on one whose tweens of every kind came and went first.
std::vector<std::string> PlayOnStorage(bool used)
{
    SteppedClock clock;
    World world(clock);
    Transform& mover = world.CreateObject("Mover")->GetTransform();
    Transform& shaken = world.CreateObject("Shaken")->GetTransform();
    Transform& scaled = world.CreateObject("Scaled")->GetTransform();
    std::vector<std::string> frames;
    // The three played objects are created first in both runs, so the only difference is what
    // these earlier tweens leave behind.
    if (used) {
        std::vector<Vec3> longPath;
        for (int i = 0; i < 12; ++i)
            longPath.push_back({static_cast<float>(i), 1, 0});
        for (int round = 0; round < 3; ++round) {
            Transform& t = world.CreateObject("Before")->GetTransform();
            Tweens::Path(t, longPath, 0.2f, PathType::CatmullRom, PathMode::Full3D, 7);
            Tweens::ShakeRotation(t, 2.0f, {30, 30, 30}, 20);
            Sequence seq = Tweens::NewSequence();
            for (int k = 0; k < 9; ++k)
                seq.Append(Tweens::Scale(t, static_cast<float>(k), 0.01f)).AppendCallback([] {});
            // Three frames are 0.05 s, which leaves the path, the shake and the sequence all in
            // mid-play when round 1 kills them.
            world.Frames(3);
            if (round == 1)
                Tweens::KillAll(true);
            // After 33 frames the path and the sequence have ended by themselves, but the 2 s
            // shake has not. In rounds 0 and 2 it is ended by the destruction of its object, so
            // storage comes back in several ways.
            world.Frames(30);
            world.DestroyImmediate(&t.GetObject());
        }
        world.Frames(2);
        // Guards the test itself: if nothing had been kept, the used run would be just another
        // fresh one.
        EXPECT_GT(Tweens::System().Room().vec3.Kept(), 0u);
        EXPECT_EQ(Tweens::System().ActiveCount(), 0);
    }
    // Seeded after the block above, whose shakes draw random numbers too. Seeding any earlier
    // would give the two runs different swings.
    Random::InitState(11);
    std::string calls;
    Tweens::Path(mover, {{0, 0, 3}, {3, 0, 3}, {3, 2, 0}}, 1.0f, PathType::CatmullRom, PathMode::Full3D, 5)
        .OnWaypoint([&](int w) { calls += "w" + std::to_string(w); });
    Tweens::ShakeRotation(shaken, 0.5f, {10, 20, 5}, 12);
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Scale(scaled, 2.0f, 0.25f))
        .AppendCallback([&] { calls += "a"; })
        .Join(Tweens::Move(scaled, {0, 1, 0}, 0.5f))
        .AppendInterval(0.1f)
        .AppendCallback([&] { calls += "b"; });
    seq.OnComplete([&] { calls += "c"; });
    // The longest tween, the path, takes 60 frames; the others show that nothing moves or fires
    // afterwards.
    for (int f = 0; f < 80; ++f) {
        world.Frame();
        const Vec3 p = mover.Position(), s = scaled.LocalScale(), q = scaled.Position();
        const Quat r = shaken.LocalRotation();
        // Plain {} formatting prints a float with enough digits to tell it from its neighbours, so
        // comparing these strings allows no tolerance. The calls so far are part of the line,
        // which pins the frame of each callback as well.
        frames.push_back(fmt::format("{} {} {} | {} {} {} {} | {} {} | {}", p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x,
                                     q.y, calls));
    }
    return frames;
}

TEST(TweenRoom, TweensOnUsedStoragePlayAsOnAFreshWorld)
{
    const std::vector<std::string> fresh = PlayOnStorage(false);
    const std::vector<std::string> used = PlayOnStorage(true);
    ASSERT_EQ(fresh.size(), used.size());
    // Stops at the first frame that differs, since later frames would mostly repeat the same
    // difference.
    for (size_t f = 0; f < fresh.size(); ++f)
        ASSERT_EQ(fresh[f], used[f]) << "frame " << f;
    // Every waypoint and timeline callback, once each, at the end.
    EXPECT_TRUE(fresh.back().ends_with("| w0w1aw2bcw3")) << fresh.back();
}

} // namespace

// A plain tween takes a quicker road through its run than one with a
// per-step callback; both must show the same value on every frame.
struct TwinCase {
    const char* name;
    Tween (*make)(Transform&);
    // Reads the value to compare, in the space the case is about: a world position for Move, a
    // local one for LocalMove.
    Vec3 (*read)(const Transform&);
    Ease ease;
    bool underParent;
    bool realTime;
};

class PlainAndWatchedTwins : public WorldTest, public testing::WithParamInterface<TwinCase> {};

TEST_P(PlainAndWatchedTwins, AgreeOnEveryFrame)
{
    const TwinCase c = GetParam();
    // At half speed a twin that wrongly used scaled time would fall behind the other, so the
    // real-time cases can tell the two clocks apart.
    world.time.timeScale = c.realTime ? 0.5f : 1.0f;
    SceneObject* parent = Make("Parent");
    // Offset and scaled so that local and world values differ: local (1, 2, 3) under this parent
    // is (5, 5, 6) in the world. Mixing up the two spaces would show at once.
    parent->GetTransform().SetPosition({3, 1, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    Transform& plain = Make("Plain")->GetTransform();
    Transform& watched = Make("Watched")->GetTransform();
    for (Transform* t : {&plain, &watched}) {
        if (c.underParent)
            t->SetParent(&parent->GetTransform(), false);
        t->SetLocalPosition({1, 2, 3});
    }
    c.make(plain).SetEase(c.ease).SetRealTime(c.realTime);
    int updates = 0;
    // The update callback is the only difference between the twins, and it is what keeps this one
    // off the quicker road.
    c.make(watched).SetEase(c.ease).SetRealTime(c.realTime).OnUpdate([&updates] { ++updates; });
    for (int frame = 1; frame <= 50; ++frame) { // 0.75 s of a 0.75 s tween, and past it
        Step();
        ASSERT_TRUE(Near(c.read(plain), c.read(watched), 1e-5f)) << "frame " << frame;
    }
    // A 0.75 s tween gets about 45 updates; the lower bound leaves room for rounding and shows
    // that the watched twin really was stepped with its callback.
    EXPECT_GT(updates, 40);
}

Vec3 WorldPosition(const Transform& t) { return t.Position(); }
Vec3 LocalScale(const Transform& t) { return t.LocalScale(); }
Vec3 LocalPosition(const Transform& t) { return t.LocalPosition(); }
Tween MoveThere(Transform& t) { return Tweens::Move(t, {10, -4, 2}, 0.75f); }
Tween LocalMoveThere(Transform& t) { return Tweens::LocalMove(t, {10, -4, 2}, 0.75f); }
Tween ScaleUp(Transform& t) { return Tweens::Scale(t, {3, 0.5f, 2}, 0.75f); }

// The last two flags of a case are underParent and realTime. No Back curve is listed: the lane
// refuses those, so both twins would take the general step and the comparison would say little.
INSTANTIATE_TEST_SUITE_P(
    KindsAndCurves, PlainAndWatchedTwins,
    testing::Values(TwinCase{"MoveOutQuad", MoveThere, WorldPosition, Ease::OutQuad, false, false},
                    TwinCase{"MoveInOutSine", MoveThere, WorldPosition, Ease::InOutSine, false, false},
                    TwinCase{"MoveOutBounceRealTime", MoveThere, WorldPosition, Ease::OutBounce, false, true},
                    TwinCase{"MoveUnderParent", MoveThere, WorldPosition, Ease::OutQuad, true, false},
                    TwinCase{"LocalMoveUnderParent", LocalMoveThere, LocalPosition, Ease::InElastic, true, false},
                    TwinCase{"ScaleLinear", ScaleUp, LocalScale, Ease::Linear, false, false},
                    TwinCase{"ScaleInCubicRealTime", ScaleUp, LocalScale, Ease::InCubic, true, true}),
    [](const testing::TestParamInfo<TwinCase>& info) { return std::string(info.param.name); });

namespace {

// Every kind and loop type: the plain twin takes whatever road the engine
// picks for it (the lane, for a one-loop move or scale), the watched twin the
// general step on every frame. Everything each twin animates is compared.
struct Twin {
    Transform* transform = nullptr;
    Image* image = nullptr;
    SpriteRenderer* sprite = nullptr;
    TextLabel* label = nullptr;
    // Animated through a pointer by the Value kind, so a twin must stay where it is while such a
    // tween runs.
    float value = 0;
};

struct KindCase {
    const char* name;
    Tween (*make)(Twin&);
};

struct LoopSetting {
    const char* name;
    int loops;
    LoopType type;
};

// GoogleTest finds these by argument-dependent lookup and prints a case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const LoopSetting& l, std::ostream* os) { *os << l.name; }

class EveryKindTwins : public WorldTest, public testing::WithParamInterface<std::tuple<KindCase, LoopSetting>> {
protected:
    Twin MakeTwin(const char* name)
    {
        SceneObject* o = Make(name);
        Twin t;
        t.transform = &o->GetTransform();
        // A start away from the origin and turned on every axis, so that a tween which ignored its
        // start value would differ from one that used it.
        t.transform->SetLocalPosition({1, 2, 3});
        t.transform->SetLocalRotation(Quat::Euler({10, 20, 30}));
        // Every twin gets all the colour targets, whatever kind is tested. ExpectSame can then
        // compare everything without null checks and notice a tween that writes to the wrong
        // place.
        t.image = o->AddComponent<Image>();
        t.sprite = o->AddComponent<SpriteRenderer>();
        t.label = o->AddComponent<TextLabel>();
        return t;
    }
};

// Uses EXPECT throughout, so one bad frame reports each property that differs; the caller then
// stops.
void ExpectSame(const Twin& a, const Twin& b, int frame)
{
    const Transform& p = *a.transform;
    const Transform& w = *b.transform;
    EXPECT_TRUE(Near(p.Position(), w.Position(), 1e-5f)) << "position, frame " << frame;
    EXPECT_TRUE(Near(p.Rotation(), w.Rotation(), 1e-5f)) << "rotation, frame " << frame;
    EXPECT_TRUE(Near(p.LocalScale(), w.LocalScale(), 1e-5f)) << "scale, frame " << frame;
    EXPECT_TRUE(Near(a.image->color, b.image->color, 1e-5f)) << "image colour, frame " << frame;
    EXPECT_TRUE(Near(a.sprite->color, b.sprite->color, 1e-5f)) << "sprite colour, frame " << frame;
    EXPECT_TRUE(Near(a.label->color, b.label->color, 1e-5f)) << "label colour, frame " << frame;
    EXPECT_NEAR(a.value, b.value, 1e-5f) << "value, frame " << frame;
}

TEST_P(EveryKindTwins, AgreeOnEveryFrame)
{
    const auto& [kind, loop] = GetParam();
    Twin plain = MakeTwin("Plain");
    Twin watched = MakeTwin("Watched");
    kind.make(plain).SetLoops(loop.loops, loop.type);
    // A shake draws its swings when it starts: the tween started between the
    // twins gives the watched one the plain one's draws.
    constexpr uint64_t SEED = 17;
    // Seeds the plain twin's draws, which happen on the first step. The getter in the next line
    // seeds again when its tween starts, so the order in which the three tweens are created must
    // not change.
    Random::Shared().Seed(SEED);
    Tweens::To([] { Random::Shared().Seed(SEED); return 0.0f; }, [](float) {}, 1.0f, 0.3f);
    int updates = 0;
    kind.make(watched).SetLoops(loop.loops, loop.type).OnUpdate([&updates] { ++updates; });
    for (int frame = 1; frame <= 70; ++frame) { // 0.3 s loops: past three of them
        Step();
        ExpectSame(plain, watched, frame);
        // One report of a mismatch is enough; without this a lasting difference would be printed
        // for every remaining frame.
        if (HasFailure())
            return;
    }
    // A single 0.3 s loop gives about 18 updates, the fewest among the loop settings.
    EXPECT_GT(updates, 15);
}

const std::vector<Vec3> WAYPOINTS{{4, 0, 0}, {4, 3, 1}, {0, 5, -2}};

// The lambdas capture nothing, which lets them convert to the plain function pointer in KindCase.
// All durations are 0.3 s, or 18 frames; a longer one would need more frames in the test above to
// get past three loops.
const KindCase KINDS[] = {
    {"Move", [](Twin& t) { return Tweens::Move(*t.transform, {10, -4, 2}, 0.3f); }},
    {"LocalMove", [](Twin& t) { return Tweens::LocalMove(*t.transform, {10, -4, 2}, 0.3f); }},
    {"Jump", [](Twin& t) { return Tweens::Jump(*t.transform, {6, 0, 1}, 2.0f, 2, 0.3f); }},
    {"Path", [](Twin& t) { return Tweens::Path(*t.transform, WAYPOINTS, 0.3f); }},
    {"CurvedOrientedPath",
     [](Twin& t) {
         return Tweens::Path(*t.transform, WAYPOINTS, 0.3f, PathType::CatmullRom, PathMode::TopDown, 6)
             .SetOrientToPath();
     }},
    {"Scale", [](Twin& t) { return Tweens::Scale(*t.transform, {3, 0.5f, 2}, 0.3f); }},
    {"Rotate", [](Twin& t) { return Tweens::Rotate(*t.transform, {0, 120, 45}, 0.3f); }},
    {"LocalRotateFullTurn",
     [](Twin& t) { return Tweens::LocalRotate(*t.transform, {0, 360, 0}, 0.3f, RotateMode::FullTurn); }},
    {"LookAt", [](Twin& t) { return Tweens::LookAt(*t.transform, {-5, 2, 8}, 0.3f); }},
    {"ShakeRotation", [](Twin& t) { return Tweens::ShakeRotation(*t.transform, 0.3f, {20, 30, 10}); }},
    {"ImageColor", [](Twin& t) { return Tweens::ColorTo(*t.image, Color(0.2f, 0.4f, 0.6f, 0.5f), 0.3f); }},
    {"SpriteColor", [](Twin& t) { return Tweens::ColorTo(*t.sprite, Color(0, 0, 1, 0.25f), 0.3f); }},
    {"TextColor", [](Twin& t) { return Tweens::ColorTo(*t.label, Color(1, 0.5f, 0, 1), 0.3f); }},
    {"Value",
     [](Twin& t) {
         // Copies the field's address into both closures, since they run long after this call has
         // returned.
         float* v = &t.value;
         return Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 8.0f, 0.3f);
     }},
};

// Single and counted loops end within the 70 frames, at about 18, 36 and 54, so the frames after
// the end are compared as well. The endless ones are still running when the test stops.
const LoopSetting LOOPS[] = {
    {"Once", 1, LoopType::Restart},
    {"ThreeRestarts", 3, LoopType::Restart},
    {"TwoYoyos", 2, LoopType::Yoyo},
    {"EndlessRestart", -1, LoopType::Restart},
    {"EndlessYoyo", -1, LoopType::Yoyo},
};

// Pairs each of the 14 kinds with each of the 5 loop settings, 70 tests in all.
INSTANTIATE_TEST_SUITE_P(
    KindsAndLoops, EveryKindTwins, testing::Combine(testing::ValuesIn(KINDS), testing::ValuesIn(LOOPS)),
    [](const testing::TestParamInfo<std::tuple<KindCase, LoopSetting>>& info) {
        // Joined names such as "MoveOnce" must be unique and may hold only letters, digits and
        // underscores, so new table entries need names of that form. The first part is made a
        // std::string because two C strings cannot be added.
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

} // namespace

namespace {

// Which tweens the lane may step. Each refusal stands for something the lane
// entry cannot do: run a callback, watch an owner, snap, loop, or read a
// Back curve's overshoot; and only moves and scales write a transform there.
struct LaneCase {
    const char* name;
    TweenKind kind;
    uint16_t flags;
    int loops;
    Ease ease;
    // The lane mode expected, with NONE for a tween that must take the general step.
    uint8_t mode;
};

TEST(LanePredicate, AdmitsOnlyWhatTheLaneCanStep)
{
    // The first four are admitted, and the fourth shows that being started, real-time or
    // speed-based is no bar. The refused ones each change a single thing from an admissible tween,
    // such as one flag, the loop count or the ease, so a failure points to the condition that
    // broke.
    const LaneCase cases[] = {
        {"Move", TweenKind::Position, 0, 1, Ease::OutQuad, TweenLane::POSITION},
        {"LocalMove", TweenKind::LocalPosition, 0, 1, Ease::InOutBounce, TweenLane::LOCAL_POSITION},
        {"Scale", TweenKind::Scale, 0, 1, Ease::Linear, TweenLane::SCALE},
        {"StartedRealTimeSpeedBased", TweenKind::Position,
         TweenRecord::STARTED | TweenRecord::REAL_TIME | TweenRecord::SPEED_BASED, 1, Ease::OutQuad,
         TweenLane::POSITION},
        {"Jump", TweenKind::Jump, 0, 1, Ease::OutQuad, TweenLane::NONE},
        {"Rotate", TweenKind::Rotate, 0, 1, Ease::OutQuad, TweenLane::NONE},
        {"Colour", TweenKind::ImageColor, 0, 1, Ease::OutQuad, TweenLane::NONE},
        {"Value", TweenKind::Value, 0, 1, Ease::OutQuad, TweenLane::NONE},
        {"Snapping", TweenKind::Position, TweenRecord::SNAPPING, 1, Ease::OutQuad, TweenLane::NONE},
        {"UpdateCallback", TweenKind::Position, TweenRecord::HAS_UPDATE, 1, Ease::OutQuad, TweenLane::NONE},
        {"Owner", TweenKind::Scale, TweenRecord::HAS_OWNER, 1, Ease::OutQuad, TweenLane::NONE},
        {"InSequence", TweenKind::Position, TweenRecord::NESTED, 1, Ease::OutQuad, TweenLane::NONE},
        {"Loops", TweenKind::Position, 0, 2, Ease::OutQuad, TweenLane::NONE},
        {"Endless", TweenKind::Position, 0, -1, Ease::OutQuad, TweenLane::NONE},
        {"OutBack", TweenKind::Position, 0, 1, Ease::OutBack, TweenLane::NONE},
        {"InOutBack", TweenKind::Scale, 0, 1, Ease::InOutBack, TweenLane::NONE},
    };
    for (const LaneCase& c : cases) {
        // A new record for each case, so no flag or loop count carries over; fields not set here
        // keep their defaults.
        TweenRecord r;
        r.kind = c.kind;
        r.flags = c.flags;
        r.loops = c.loops;
        r.ease = static_cast<uint8_t>(c.ease);
        EXPECT_EQ(LaneModeOf(r), c.mode) << c.name;
    }
}

} // namespace
