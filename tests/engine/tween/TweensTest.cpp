// Each kind of tween against values worked out by hand, at chosen frames of a
// stepped clock (1/60 s a frame). Linear easing unless the case is about the
// ease, so that the expected values are plain fractions.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/WorldFixture.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

using namespace engine;

namespace {

// Each TEST_F runs on a fresh instance, so a new object starts every case and no tween carries
// over through these members. Time moves only when Step is called, which makes each expected value
// a function of the frames stepped so far.
class TweensTest : public WorldTest {
protected:
    SceneObject* obj = Make("Mover");
    // Must stay declared after obj: members are initialised in declaration order and this
    // reference is taken through that pointer.
    Transform& tr = obj->GetTransform();

    // Signed angle in (-180, 180] of an Euler value read back in [0, 360).
    static float Signed(float degrees) { return Mathf::DeltaAngle(0.0f, degrees); }
};

TEST_F(TweensTest, MoveReachesTheFractionOfItsWayAndEndsExactly)
{
    Tweens::Move(tr, {10, 0, -4}, 1.0f).SetEase(Ease::Linear);
    Step(15);
    // 15 frames are a quarter of the second, so x is 10 * 0.25 = 2.5 and z is -4 * 0.25 = -1.
    EXPECT_TRUE(Near(tr.Position(), {2.5f, 0, -1}, 1e-3f));
    Step(15);
    EXPECT_TRUE(Near(tr.Position(), {5, 0, -2}, 1e-3f));
    Step(30);
    // Compared without a tolerance: the last frame has to land on the target itself, not on a
    // rounded interpolation near it.
    EXPECT_EQ(tr.Position(), Vec3(10, 0, -4));
    EXPECT_FALSE(Tweens::IsTweening(tr));
}

TEST_F(TweensTest, DefaultEaseIsOutQuad)
{
    Tweens::Move(tr, {10, 0, 0}, 1.0f);
    Step(30);
    // OutQuad is 1 - (1 - t)^2, which gives 0.75 at t = 0.5. Linear easing would give 5 here.
    EXPECT_NEAR(tr.Position().x, 7.5f, 1e-3f);
}

TEST_F(TweensTest, StartValueIsTakenWhenTheTweenStartsNotWhenItIsMade)
{
    Tweens::Move(tr, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    tr.SetPosition({4, 0, 0}); // moved later in the same frame, before the tween stage
    Step(30);
    // Starting from 4, half of the remaining 6 is 3, hence 7. A start value captured when Move was
    // called would give 5 instead.
    EXPECT_NEAR(tr.Position().x, 7.0f, 1e-3f);
}

TEST_F(TweensTest, WorldAndLocalMovesUnderAMovedParent)
{
    SceneObject* parent = Make("Parent");
    parent->GetTransform().SetPosition({100, 0, 0});
    tr.SetParent(&parent->GetTransform(), false);
    SceneObject* sibling = Make("Sibling");
    sibling->GetTransform().SetParent(&parent->GetTransform(), false);

    // The target is in world space, so under a parent at x = 100 the local x has to end at -90.
    // The sibling gets the same numbers as a local target and ends at 100 + 10.
    Tweens::Move(tr, {10, 0, 0}, 0.5f);
    Tweens::LocalMove(sibling->GetTransform(), {10, 0, 0}, 0.5f);
    Step(30);
    EXPECT_TRUE(Near(tr.Position(), {10, 0, 0}));
    EXPECT_TRUE(Near(sibling->GetTransform().Position(), {110, 0, 0}));
}

TEST_F(TweensTest, SnappingKeepsWholeUnits)
{
    Tweens::Move(tr, {10, 0, 0}, 1.0f, true).SetEase(Ease::Linear);
    Step(20); // 3.33 of the way
    EXPECT_EQ(tr.Position(), Vec3(3, 0, 0));
}

struct JumpCase {
    int jumps;
    int frames;
    Vec3 expected;
};

// WorldTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would inherit a second Test base.
class JumpTween : public WorldTest, public testing::WithParamInterface<JumpCase> {};

// From (0,0,0) to (4,0,0) with power 2 over 1 s: each hop is a parabola
// peaking 2 units above the line halfway through its share of the time.
TEST_P(JumpTween, FollowsItsHops)
{
    const JumpCase c = GetParam();
    Transform& t = Make()->GetTransform();
    Tweens::Jump(t, {4, 0, 0}, 2.0f, c.jumps, 1.0f).SetEase(Ease::Linear);
    Step(c.frames);
    EXPECT_TRUE(Near(t.Position(), c.expected, 2e-3f)) << t.Position().x << ", " << t.Position().y;
}

// Height within a hop is 4 * 2 * u * (1 - u), with u the fraction of that hop, while x follows the
// whole duration. One hop at frame 15 has u = 0.25 and height 1.5. With two hops the same frame is
// the middle of the first, so height 2, and frame 30 is the touchdown between them, height 0.
INSTANTIATE_TEST_SUITE_P(Hops, JumpTween,
                         testing::Values(JumpCase{1, 15, {1, 1.5f, 0}}, JumpCase{1, 30, {2, 2, 0}},
                                         JumpCase{2, 15, {1, 2, 0}}, JumpCase{2, 30, {2, 0, 0}},
                                         JumpCase{2, 45, {3, 2, 0}}, JumpCase{1, 60, {4, 0, 0}},
                                         JumpCase{0, 30, {2, 2, 0}})); // fewer than one hop counts as one

TEST_F(TweensTest, JumpEndsOnItsTargetWithAnUnevenLanding)
{
    tr.SetPosition({0, 1, 0});
    Tweens::Jump(tr, {4, 3, 2}, 1.0f, 1, 0.5f);
    Step(30);
    EXPECT_EQ(tr.Position(), Vec3(4, 3, 2));
}

TEST_F(TweensTest, StraightPathAtSteadySpeedWithWaypointsInOrder)
{
    // Start (0,0,0), then (0,0,4), then (3,0,4): 7 units in 1 s.
    std::vector<std::pair<int, int64_t>> reached;
    // Time is shared out by length, not per segment: at frame 30 the object has covered 3.5 units
    // and is still on the first leg, 4 units long. At frame 48, 5.6 - 4 leaves 1.6 along the
    // second.
    Tweens::Path(tr, {{0, 0, 4}, {3, 0, 4}}, 1.0f)
        .SetEase(Ease::Linear)
        .OnWaypoint([&](int i) { reached.push_back({i, world.time.frameCount}); });
    Step(30);
    EXPECT_TRUE(Near(tr.Position(), {0, 0, 3.5f}, 1e-3f));
    Step(18); // 0.8 s: 5.6 units
    EXPECT_TRUE(Near(tr.Position(), {1.6f, 0, 4}, 1e-3f));
    Step(12);
    EXPECT_EQ(tr.Position(), Vec3(3, 0, 4));
    // Point 0 is where the path started; point 1 is passed at 4/7 s (frame 35).
    ASSERT_EQ(reached.size(), 3u);
    EXPECT_EQ(reached[0], (std::pair<int, int64_t>{0, 1}));
    // 4/7 s is 34.3 frames, and the callback can only run on a stepped frame, so the first one
    // past the point reports it.
    EXPECT_EQ(reached[1], (std::pair<int, int64_t>{1, 35}));
    EXPECT_EQ(reached[2], (std::pair<int, int64_t>{2, 60}));
}

TEST_F(TweensTest, PathFacesAlongTheWayAndYoyoRetracesItsWaypoints)
{
    std::vector<int> reached;
    Tweens::Path(tr, {{0, 0, 4}, {4, 0, 4}}, 1.0f)
        .SetEase(Ease::Linear)
        .SetOrientToPath(0.01f)
        .SetLoops(2, LoopType::Yoyo)
        .OnWaypoint([&](int i) { reached.push_back(i); });
    Step(15);
    EXPECT_TRUE(Near(tr.Forward(), {0, 0, 1}, 1e-3f));
    // Now at frame 45, 6 of the 8 units are done, so the object is on the second leg and faces +x.
    Step(30);
    EXPECT_TRUE(Near(tr.Forward(), {1, 0, 0}, 1e-3f));
    Step(75);
    EXPECT_TRUE(Near(tr.Position(), {0, 0, 0}, 1e-4f));
    // Each loop lasts 60 frames, so frame 120 ends the way back. The turning point 2 is reported
    // once, not once per direction.
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 1, 0}));
}

TEST_F(TweensTest, CurvedPathPassesThroughItsWaypoints)
{
    const Vec3 corner{0, 0, 4};
    float closest = 1e9f;
    // The callback samples the distance on every update, after the position is written. It holds a
    // reference to closest, which must outlive the tween.
    Tweens::Path(tr, {corner, {4, 0, 4}}, 1.0f, PathType::CatmullRom, PathMode::Full3D, 10)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { closest = std::min(closest, Vec3::Distance(tr.Position(), corner)); });
    Step(30);
    // A straight line from start to end would pass 2.83 units from the corner.
    EXPECT_LT(closest, 0.1f);
    Step(30);
    EXPECT_TRUE(Near(tr.Position(), {4, 0, 4}));
}

TEST_F(TweensTest, UniformAndPerAxisScale)
{
    Transform& other = Make()->GetTransform();
    Tweens::Scale(tr, 3.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::Scale(other, {2, 4, 0}, 1.0f).SetEase(Ease::Linear);
    Step(30);
    EXPECT_TRUE(Near(tr.LocalScale(), {2, 2, 2}, 1e-3f));
    // Each axis runs from 1 to its own target: halfway to 2, 4 and 0 is 1.5, 2.5 and 0.5.
    EXPECT_TRUE(Near(other.LocalScale(), {1.5f, 2.5f, 0.5f}, 1e-3f));
}

struct RotateCase {
    const char* name;
    RotateMode mode;
    float endYaw;
    float yawAtHalf; // signed degrees
    float yawAtEnd;
};

class RotateTween : public WorldTest, public testing::WithParamInterface<RotateCase> {};

TEST_P(RotateTween, TakesTheWayItsModeSays)
{
    const RotateCase c = GetParam();
    Transform& t = Make()->GetTransform();
    Tweens::Rotate(t, {0, c.endYaw, 0}, 1.0f, c.mode).SetEase(Ease::Linear);
    Step(30);
    // The difference is taken as an angle because Euler values read back in [0, 360): -45 comes
    // back as 315 and must still match.
    EXPECT_NEAR(Mathf::DeltaAngle(c.yawAtHalf, t.EulerAngles().y), 0.0f, 0.05f);
    Step(30);
    EXPECT_NEAR(Mathf::DeltaAngle(c.yawAtEnd, t.EulerAngles().y), 0.0f, 0.05f);
}

// A yaw of 270 is the same facing as -90. Shortest therefore passes -45 at half time, while
// FullTurn passes 135, and both end alike. For 360 the facing is unchanged, so only FullTurn
// moves, through 180.
INSTANTIATE_TEST_SUITE_P(
    Modes, RotateTween,
    testing::Values(RotateCase{"ShortestGoesBackwards", RotateMode::Shortest, 270, -45, -90},
                    RotateCase{"FullTurnGoesTheLongWay", RotateMode::FullTurn, 270, 135, -90},
                    RotateCase{"FullTurnOf360", RotateMode::FullTurn, 360, 180, 0},
                    RotateCase{"ShortestOf360StaysPut", RotateMode::Shortest, 360, 0, 0}),
    [](const testing::TestParamInfo<RotateCase>& info) { return std::string(info.param.name); });

TEST_F(TweensTest, LocalRotationUnderATurnedParent)
{
    SceneObject* parent = Make("Parent");
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    tr.SetParent(&parent->GetTransform(), false);
    Tweens::LocalRotate(tr, {0, 30, 0}, 0.5f);
    Step(30);
    EXPECT_NEAR(tr.LocalEulerAngles().y, 30.0f, 0.05f);
    EXPECT_NEAR(tr.EulerAngles().y, 120.0f, 0.05f);
}

TEST_F(TweensTest, LookAtTurnsTowardThePointTakenAtTheStart)
{
    Tweens::LookAt(tr, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Step(30);
    EXPECT_NEAR(tr.EulerAngles().y, 45.0f, 0.05f);
    // From here the point lies behind, toward -x, so a direction worked out again each frame would
    // not end at +x.
    tr.SetPosition({20, 0, 0}); // the direction was fixed when the tween started
    Step(30);
    EXPECT_TRUE(Near(tr.Forward(), {1, 0, 0}, 1e-4f));
}

TEST_F(TweensTest, RotationShakeSwingsBackAndForthWeakensAndComesToRest)
{
    // A fixed seed keeps the shake repeatable from run to run.
    Random::InitState(7);
    const Quat rest = Quat::Euler(0, 0, 0);
    // 10 swings a second for 1 s; with randomness 0 each swing is exactly
    // the previous one reversed. Frame 6k is keyframe k.
    Tweens::ShakeRotation(tr, 1.0f, {0, 0, 30}, 10, 0.0f, true);
    std::vector<float> swings;
    // Stops at keyframe 9, since the tenth is the return to rest, which is checked separately
    // below.
    for (int k = 1; k < 10; ++k) {
        Step(6);
        swings.push_back(Signed(tr.LocalEulerAngles().z));
    }
    for (size_t k = 0; k < swings.size(); ++k) {
        EXPECT_LE(std::fabs(swings[k]), 30.01f);
        if (k > 0) {
            // A negative product means neighbouring swings have opposite signs.
            EXPECT_LT(swings[k] * swings[k - 1], 0.0f) << "swing " << k << " does not reverse";
            EXPECT_LT(std::fabs(swings[k]), std::fabs(swings[k - 1])) << "swing " << k << " does not weaken";
        }
    }
    Step(6);
    EXPECT_TRUE(Near(tr.LocalRotation(), rest));
}

TEST_F(TweensTest, RotationShakeWithoutFadeKeepsItsStrength)
{
    Random::InitState(3);
    // A starting yaw other than zero shows that the shake is added to the existing rotation and
    // returns to it.
    tr.SetLocalEulerAngles({0, 40, 0});
    Tweens::ShakeRotation(tr, 0.5f, {0, 20, 0}, 10, 0.0f, false);
    std::vector<float> swings;
    // 0.5 s at 10 swings a second gives five keyframes of 6 frames; the fifth is the return to
    // rest, so four are sampled.
    for (int k = 1; k < 5; ++k) {
        Step(6);
        swings.push_back(std::fabs(Signed(tr.LocalEulerAngles().y - 40.0f)));
    }
    for (float s : swings)
        EXPECT_NEAR(s, swings[0], 0.05f);
    // Without this, a shake that never moved would pass the equal-strength check.
    EXPECT_GT(swings[0], 0.5f);
    Step(6);
    EXPECT_NEAR(tr.LocalEulerAngles().y, 40.0f, 0.01f);
}

TEST_F(TweensTest, ColourOfImageSpriteAndLabel)
{
    auto* image = obj->AddComponent<Image>();
    auto* sprite = obj->AddComponent<SpriteRenderer>();
    auto* label = obj->AddComponent<TextLabel>();
    image->color = Color::White();
    sprite->color = Color(1, 0, 0, 1);
    label->color = Color::Black();
    Tweens::ColorTo(*image, Color::Clear(), 1.0f).SetEase(Ease::Linear);
    Tweens::ColorTo(*sprite, Color(0, 0, 1, 1), 1.0f).SetEase(Ease::Linear);
    Tweens::ColorTo(*label, Color(1, 1, 1, 0), 1.0f).SetEase(Ease::Linear);
    Step(30);
    EXPECT_TRUE(Near(image->color, {0.5f, 0.5f, 0.5f, 0.5f}, 1e-3f));
    EXPECT_TRUE(Near(sprite->color, {0.5f, 0, 0.5f, 1}, 1e-3f));
    // Black is opaque, so alpha falls from 1 to 0 while the other channels rise from 0 to 1, and
    // all meet at 0.5.
    EXPECT_TRUE(Near(label->color, {0.5f, 0.5f, 0.5f, 0.5f}, 1e-3f));
    // Colour tweens have the component as their target, not the transform.
    EXPECT_FALSE(Tweens::IsTweening(tr));
    EXPECT_TRUE(Tweens::IsTweening(image));
}

TEST_F(TweensTest, AnyValueThroughGetterAndSetter)
{
    // The lambdas below capture these locals by reference, so they must stay alive for as long as
    // the tweens are stepped.
    float f = 2.0f;
    Vec3 v{1, 1, 1};
    Color c = Color::Black();
    Tweens::To([&] { return f; }, [&](float x) { f = x; }, 4.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::To([&] { return v; }, [&](Vec3 x) { v = x; }, Vec3{3, 5, 1}, 1.0f).SetEase(Ease::Linear);
    Tweens::To([&] { return c; }, [&](Color x) { c = x; }, Color::White(), 1.0f).SetEase(Ease::Linear);
    Step(30);
    EXPECT_NEAR(f, 3.0f, 1e-3f);
    EXPECT_TRUE(Near(v, {2, 3, 1}, 1e-3f));
    EXPECT_TRUE(Near(c, {0.5f, 0.5f, 0.5f, 1}, 1e-3f));
}

TEST_F(TweensTest, BackEaseOvershootsRotationsToo)
{
    // OutBack with overshoot 1.5 reaches 1.0625 of the way at t = 0.5.
    Tweens::Rotate(tr, {0, 80, 0}, 1.0f).SetEase(Ease::OutBack, 1.5f);
    Step(30);
    // 1.0625 * 80 = 85, past the target. Interpolation that clamped its fraction to 1 would stop
    // at 80.
    EXPECT_NEAR(tr.EulerAngles().y, 85.0f, 0.1f);
}

} // namespace
