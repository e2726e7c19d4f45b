/*
 * Checks how a sequence plays tweens, callbacks and gaps along one timeline. Each test builds a
 * sequence on a fixture world, advances it with Step, and compares transforms, handle state and
 * recorded events. Expected values take 60 frames to a second, so 30 frames are half of a 1 s
 * move. Items start when the timeline reaches them, and after the first step a sequence takes no
 * more of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WorldFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

class SequenceTest : public WorldTest {
protected:
    SceneObject* obj = Make("Mover");
    // Initialised from obj, so it has to stay declared after it.
    Transform& tr = obj->GetTransform();
    std::vector<std::string> events;

    std::function<void()> Note(std::string what)
    {
        // The label is copied now but the frame is read when the callback runs, so one string such
        // as "scale end@30" pins both the order and the moment.
        return [this, what] { events.push_back(what + "@" + std::to_string(world.time.frameCount)); };
    }
    // With a linear ease the value is proportional to time, which lets the expected midpoints be
    // worked out by hand.
    Tween Linear(Tween t) { return t.SetEase(Ease::Linear); }
};

TEST_F(SequenceTest, AppendJoinAndCallbacksPlayInTimelineOrder)
{
    // 0-1 s: move x to 10, joined by a 0.5 s scale; then a callback; then
    // 1-2 s: move y to 4 starting from where the first move ended.
    Sequence seq = Tweens::NewSequence();
    seq.Append(Linear(Tweens::Move(tr, {10, 0, 0}, 1.0f)).OnStart(Note("moveX start")).OnComplete(Note("moveX end")))
        .Join(Linear(Tweens::Scale(tr, 2.0f, 0.5f)).OnComplete(Note("scale end")))
        .AppendCallback(Note("between"))
        .Append(Linear(Tweens::Move(tr, {10, 4, 0}, 1.0f)).OnStart(Note("moveY start")).OnComplete(Note("moveY end")));
    seq.OnStart(Note("seq start")).OnComplete(Note("seq end"));

    Step(30);
    EXPECT_TRUE(Near(tr.Position(), {5, 0, 0}, 1e-3f));
    EXPECT_TRUE(Near(tr.LocalScale(), {2, 2, 2}, 1e-3f));
    // Frame 90 is 0.5 s into the second move: y is 4 * 0.5 = 2 while x stays at 10.
    Step(60);
    EXPECT_TRUE(Near(tr.Position(), {10, 2, 0}, 1e-3f));
    Step(30);
    EXPECT_EQ(tr.Position(), Vec3(10, 4, 0));
    EXPECT_FALSE(seq.IsActive());
    // Frame 60 carries three events, and their order matters: the first move ends, the callback
    // runs, then the second move starts. The sequence's own start comes before its first item's
    // and its completion after the last one's.
    EXPECT_EQ(events, (std::vector<std::string>{"seq start@1", "moveX start@1", "scale end@30", "moveX end@60",
                                                "between@60", "moveY start@60", "moveY end@120", "seq end@120"}));
}

TEST_F(SequenceTest, ItemsGetOneUpdateAFrame)
{
    int updates = 0, seqUpdates = 0;
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Move(tr, {1, 0, 0}, 1.0f).OnUpdate([&] { ++updates; }));
    // The length of this item is unknown until it starts. The first item must still get exactly
    // one update a frame meanwhile.
    seq.Append(Tweens::Scale(tr, 2.0f, 1.0f).SetSpeedBased());
    seq.OnUpdate([&] { ++seqUpdates; });
    Step(30);
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(seqUpdates, 30);
}

TEST_F(SequenceTest, InsertedCallbackFiresOnceWhenPassed)
{
    int calls = 0;
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Move(tr, {1, 0, 0}, 1.0f)).InsertCallback(0.5f, [&] { ++calls; });
    // Frame 29 is just short of 0.5 s. The next two frames go to 31, one past the mark, so
    // rounding at frame 30 cannot decide the result.
    Step(29);
    EXPECT_EQ(calls, 0);
    Step(2);
    EXPECT_EQ(calls, 1);
    Step(40);
    EXPECT_EQ(calls, 1);
}

TEST_F(SequenceTest, IntervalDelaysWhatComesAfter)
{
    Sequence seq = Tweens::NewSequence();
    seq.AppendInterval(0.5f).Append(Linear(Tweens::Move(tr, {10, 0, 0}, 0.5f)));
    Step(30);
    EXPECT_TRUE(Near(tr.Position(), {0, 0, 0}, 1e-3f));
    // Frame 45 is 0.75 s: the 0.5 s gap and then half of the 0.5 s move, so x is 5.
    Step(15);
    EXPECT_TRUE(Near(tr.Position(), {5, 0, 0}, 1e-3f));
}

TEST_F(SequenceTest, SpeedBasedItemsPushTheRestOfTheTimeline)
{
    // 10 units at 5 units/s: 2 s, known only when the move starts.
    std::vector<int64_t> at;
    Sequence seq = Tweens::NewSequence();
    // With SetSpeedBased the last argument is units per second, not seconds. The callback lands on
    // frame 120 only if later items are placed after the move's real 2 s.
    seq.Append(Linear(Tweens::Move(tr, {10, 0, 0}, 5.0f)).SetSpeedBased())
        .AppendCallback([&] { at.push_back(world.time.frameCount); })
        .Append(Linear(Tweens::Move(tr, {10, 0, 6}, 3.0f)).SetSpeedBased());
    Step(60);
    EXPECT_TRUE(Near(tr.Position(), {5, 0, 0}, 1e-3f));
    EXPECT_TRUE(at.empty());
    Step(60);
    EXPECT_EQ(at, (std::vector<int64_t>{120}));
    Step(60); // the second move: 6 units at 3 units/s
    EXPECT_TRUE(Near(tr.Position(), {10, 0, 3}, 1e-3f));
    EXPECT_TRUE(seq.IsActive());
    Step(60);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(tr.Position(), Vec3(10, 0, 6));
}

struct LoopCase {
    LoopType type;
    int frames;
    float x;
};

class SequenceLoops : public WorldTest, public testing::WithParamInterface<LoopCase> {};

// A 1 s move from x 0 to 10 followed by a 0.5 s move to 20, played twice.
TEST_P(SequenceLoops, ReplayOrPlayBack)
{
    const LoopCase c = GetParam();
    Transform& t = Make()->GetTransform();
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear))
        .Append(Tweens::Move(t, {20, 0, 0}, 0.5f).SetEase(Ease::Linear));
    seq.SetLoops(2, c.type);
    Step(c.frames);
    EXPECT_NEAR(t.Position().x, c.x, 1e-3f);
}

// One pass lasts 90 frames. Restart at 75 is halfway through the second move, 15; at 120 it is 30
// frames into the replay, 5. Yoyo at 105 has undone half of the second move, 15; at 150 it has
// undone all of it and half of the first, 5; at 180 it is back at 0.
INSTANTIATE_TEST_SUITE_P(Loops, SequenceLoops,
                         testing::Values(LoopCase{LoopType::Restart, 75, 15}, LoopCase{LoopType::Restart, 120, 5},
                                         LoopCase{LoopType::Restart, 180, 20}, LoopCase{LoopType::Yoyo, 105, 15},
                                         LoopCase{LoopType::Yoyo, 150, 5}, LoopCase{LoopType::Yoyo, 180, 0}));

TEST_F(SequenceTest, CompleteJumpsEveryItemToItsEndWithOrWithoutCallbacks)
{
    // The round with callbacks has to come first, because its expected events name frame 10.
    for (const bool withCallbacks : {true, false}) {
        SCOPED_TRACE(withCallbacks ? "with callbacks" : "without callbacks");
        events.clear();
        // The previous round leaves the end values behind; without this reset the checks below
        // would hold even if Complete moved nothing.
        tr.SetPosition({0, 0, 0});
        tr.SetLocalScale({1, 1, 1});
        Sequence seq = Tweens::NewSequence();
        seq.Append(Tweens::Move(tr, {3, 0, 0}, 1.0f).OnComplete(Note("move")))
            .Append(Tweens::Scale(tr, 2.0f, 1.0f).OnComplete(Note("scale")))
            .AppendCallback(Note("callback"));
        seq.OnComplete(Note("seq"));
        Step(10);
        // Only the move has begun by frame 10, so this must also carry the scale and the callback,
        // still ahead on the timeline, to their end.
        seq.Complete(withCallbacks);
        EXPECT_EQ(tr.Position(), Vec3(3, 0, 0));
        EXPECT_EQ(tr.LocalScale(), Vec3(2, 2, 2));
        EXPECT_FALSE(seq.IsActive());
        if (withCallbacks)
            EXPECT_EQ(events, (std::vector<std::string>{"move@10", "scale@10", "callback@10", "seq@10"}));
        else
            EXPECT_TRUE(events.empty());
    }
}

TEST_F(SequenceTest, ItemsAreDrivenOnlyByTheirSequence)
{
    Tween move = Tweens::Move(tr, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Sequence seq = Tweens::NewSequence();
    seq.Append(move);
    Step(30);
    // Refused with a warning, since the sequence drives this tween. Kill by target likewise counts
    // 0, and x reaching 7.5 at frame 45 shows that the move went on.
    move.Kill();
    EXPECT_EQ(Tweens::Kill(tr), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "inside a sequence"));
    Step(15);
    EXPECT_NEAR(tr.Position().x, 7.5f, 1e-3f);
    seq.Kill();
    EXPECT_FALSE(move.IsActive());
    Step(15);
    EXPECT_NEAR(tr.Position().x, 7.5f, 1e-3f);
}

TEST_F(SequenceTest, RefusesItemsOnceStartedAndTweensThatAlreadyBelong)
{
    Tween move = Tweens::Move(tr, {10, 0, 0}, 1.0f);
    Sequence a = Tweens::NewSequence();
    Sequence b = Tweens::NewSequence();
    a.Append(move);
    b.Append(move);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "one sequence"));
    // A sequence cannot hold itself; this is refused with the same warning, which makes two.
    a.Append(a);
    EXPECT_EQ(log.Count(LogLevel::Warning, "one sequence"), 2);
    Step();
    int calls = 0;
    a.AppendCallback([&] { ++calls; });
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "once it has started"));
    Step(120);
    // The refused callback did not run on its own either.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tr.Position(), Vec3(10, 0, 0));
}

TEST_F(SequenceTest, ItemWhoseTargetDiesIsSkippedAndTheRestPlaysOn)
{
    SceneObject* doomed = Make("Doomed");
    bool doomedCalled = false;
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Move(doomed->GetTransform(), {5, 0, 0}, 1.0f).OnComplete([&] { doomedCalled = true; }))
        .Join(Tweens::Move(tr, {10, 0, 0}, 1.0f));
    seq.OnComplete(Note("seq"));
    Step(10);
    // The other item keeps its 1 s length, so the sequence still completes on frame 60, with no
    // completion from the dead item.
    world.DestroyImmediate(doomed);
    Step(60);
    EXPECT_FALSE(doomedCalled);
    EXPECT_EQ(tr.Position(), Vec3(10, 0, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"seq@60"}));
}

TEST_F(SequenceTest, EmptySequenceCompletesOnItsFirstStep)
{
    Sequence seq = Tweens::NewSequence();
    seq.OnComplete(Note("done"));
    Step();
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(events, (std::vector<std::string>{"done@1"}));
    seq.Complete(); // a dead handle: nothing happens
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(SequenceTest, RealTimeSequencePlaysWhilePaused)
{
    world.time.timeScale = 0.0f;
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Move(tr, {10, 0, 0}, 0.5f));
    // Set on the sequence alone: the appended move is not marked, yet it follows the sequence's
    // clock while scaled time stands still.
    seq.SetRealTime();
    Step(30);
    EXPECT_EQ(tr.Position(), Vec3(10, 0, 0));
}

} // namespace
