/*
 * Tests a closed curve through a list of points, addressed by arc length, and the component that
 * carries a scene object along it. The curve tests build tracks directly and compare positions,
 * lengths and wrapped distances. The follower tests share a miner on the same uneven track: the
 * first Step settles its starting distance, and later ones add speed times the frame's 1/60 s.
 * Expected places come from the follower's own TrackPoint, or from a separately built curve when
 * another object carries the track.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/TrackCurve.h"
#include "engine/anim/TrackFollower.h"
#include "engine/core/SceneObject.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// The last point stops one step short of the first, because the curve closes the loop itself: 12
// points run from 0 to 330 degrees.
std::vector<Vec3> Circle(float radius, int count)
{
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(count);
        points.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
    }
    return points;
}

// A track with very uneven spacing: long straights and a tight corner.
const std::vector<Vec3> UNEVEN = {{0, 0, 0}, {20, 0, 0}, {20.5f, 0, 0.5f}, {21, 0, 1}, {21, 0, 12}, {0, 0, 12}};

TEST(TrackCurve, PassesThroughEveryPoint)
{
    TrackCurve curve;
    curve.Build(UNEVEN);
    // The distance at which a point lies is not known beforehand, so ClosestDistance finds it and
    // PointAt must lead back to the point.
    for (const Vec3& p : UNEVEN)
        EXPECT_TRUE(Near(curve.PointAt(curve.ClosestDistance(p)), p, 1e-3f)) << p.x << ", " << p.z;
}

TEST(TrackCurve, LengthOfACircleTrack)
{
    TrackCurve curve;
    curve.Build(Circle(5.0f, 12));
    EXPECT_NEAR(curve.Length(), 2.0f * Mathf::PI * 5.0f, 0.02f * 2.0f * Mathf::PI * 5.0f);
}

TEST(TrackCurve, EqualDistancesAreEqualStepsWhateverThePointSpacing)
{
    // Arc-length parametrisation: equal distance steps walk equal stretches
    // of curve, on the straights and round the tight corner alike.
    TrackCurve curve;
    curve.Build(UNEVEN);
    const float step = curve.Length() / 400.0f;
    for (int i = 0; i < 400; ++i) {
        const float chord = (curve.PointAt((i + 1) * step) - curve.PointAt(i * step)).Length();
        // A chord is at most as long as the arc it spans, so bends make it fall short; 3% leaves
        // room for the tight corner.
        EXPECT_NEAR(chord, step, step * 0.03f) << "step " << i;
    }
}

TEST(TrackCurve, DistancesWrapBothWays)
{
    TrackCurve curve;
    curve.Build(UNEVEN);
    const float length = curve.Length();
    EXPECT_TRUE(Near(curve.PointAt(3.0f + length), curve.PointAt(3.0f), 1e-3f));
    EXPECT_TRUE(Near(curve.PointAt(-3.0f), curve.PointAt(length - 3.0f), 1e-3f));
    EXPECT_NEAR(curve.Wrap(2.5f * length), 0.5f * length, 1e-2f);
}

TEST(TrackCurve, RepeatedPointsAreDroppedAndTinyTracksStayPut)
{
    TrackCurve withRepeats;
    // Seven points become four: two repeat their neighbour, and the last repeats the first, its
    // neighbour across the closing segment.
    withRepeats.Build({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0}});
    TrackCurve clean;
    clean.Build({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}});
    EXPECT_EQ(withRepeats.PointCount(), 4);
    EXPECT_NEAR(withRepeats.Length(), clean.Length(), 1e-4f);
    EXPECT_FALSE(std::isnan(withRepeats.PointAt(1.0f).x));

    TrackCurve single;
    // Equal points collapse to one, so the length is 0, distance 7 still gives that point, and the
    // tangent is the zero vector.
    single.Build({{1, 2, 3}, {1, 2, 3}});
    EXPECT_EQ(single.Length(), 0.0f);
    EXPECT_EQ(single.PointAt(7.0f), Vec3(1, 2, 3));
    EXPECT_EQ(single.TangentAt(7.0f), Vec3());

    TrackCurve none;
    none.Build({});
    EXPECT_EQ(none.PointAt(1.0f), Vec3());
}

// ---------------------------------------------------------------- the follower

class TrackFollowerTest : public WorldTest {
protected:
    SceneObject* miner = nullptr;
    TrackFollower* follower = nullptr;

    void SetUp() override
    {
        miner = Make("Miner");
        follower = miner->AddComponent<TrackFollower>();
        follower->points = UNEVEN;
        follower->speed = 3.0f;
    }
};

TEST_F(TrackFollowerTest, CoversSpeedWorldUnitsPerSecondAlongTheCurve)
{
    Step(); // first frame: starts at the nearest point, the track's start
    const float start = follower->Distance();
    float walked = 0.0f;
    Vec3 last = miner->GetTransform().Position();
    for (int i = 0; i < 120; ++i) {
        Step();
        walked += (miner->GetTransform().Position() - last).Length();
        last = miner->GetTransform().Position();
    }
    // 120 frames of 1/60 s at speed 3 make 6 units, well short of a lap, so the difference needs
    // no wrapping.
    EXPECT_NEAR(follower->Distance() - start, 6.0f, 1e-3f);
    EXPECT_NEAR(walked, 6.0f, 0.05f);
    EXPECT_TRUE(Near(miner->GetTransform().Position(), follower->TrackPoint(follower->Distance()), 1e-4f));
}

TEST_F(TrackFollowerTest, WrapsRoundTheClosedTrackEitherWay)
{
    Step();
    const float length = follower->TrackLength();
    follower->speed = length; // one lap a second
    // 90 frames are 1.5 laps, which wrap to half a lap.
    Step(90);
    EXPECT_GE(follower->Distance(), 0.0f);
    EXPECT_LT(follower->Distance(), length);
    EXPECT_NEAR(follower->Distance(), 0.5f * length, 0.01f * length);

    follower->speed = -length;
    // 105 frames back are 1.75 laps: 0.5 - 1.75 = -1.25, which wraps to 0.75.
    Step(60 + 45); // back past the start
    EXPECT_NEAR(follower->Distance(), 0.75f * length, 0.01f * length);
}

TEST_F(TrackFollowerTest, SwitchedOffKeepsItsPlaceAndLeavesTheObjectAlone)
{
    Step(30);
    follower->SetFollowing(false);
    const float kept = follower->Distance();
    // Something else turns and moves the miner meanwhile (a swing, say).
    miner->GetTransform().SetEulerAngles({0, 123, 0});
    miner->GetTransform().SetPosition({50, 0, 50});
    Step(60);
    EXPECT_EQ(follower->Distance(), kept);
    EXPECT_TRUE(Near(miner->GetTransform().Position(), {50, 0, 50}));
    EXPECT_NEAR(miner->GetTransform().EulerAngles().y, 123.0f, 1e-3f);

    follower->SetFollowing(true);
    // No Step comes between, so switching on must itself put the miner back at the kept distance.
    EXPECT_TRUE(Near(miner->GetTransform().Position(), follower->TrackPoint(kept), 1e-4f));
    Step(60);
    EXPECT_NEAR(follower->Distance(), kept + 3.0f, 1e-3f);
}

TEST_F(TrackFollowerTest, FacesTheWayItTravels)
{
    Step();
    follower->SetDistance(10.0f); // the middle of the first straight, run along +x
    EXPECT_GT(miner->GetTransform().Forward().x, 0.99f);
    Step(20);
    EXPECT_GT(Vec3::Dot(miner->GetTransform().Forward(), follower->TrackDirection(follower->Distance())), 0.999f);

    follower->speed = -3.0f;
    // Distance falls at negative speed, so the miner faces against TrackDirection, which does not
    // depend on speed.
    Step();
    EXPECT_LT(Vec3::Dot(miner->GetTransform().Forward(), follower->TrackDirection(follower->Distance())), -0.999f);
}

TEST_F(TrackFollowerTest, StartsFromTheTrackPointNearestTheObject)
{
    miner->GetTransform().SetPosition({21.3f, 0, 6}); // beside the far straight
    // Switched off before the first frame, the follower still finds its starting distance but must
    // not move the miner there.
    follower->SetFollowing(false);
    Step();
    const Vec3 nearest = follower->TrackPoint(follower->Distance());
    EXPECT_LT((nearest - Vec3{21.3f, 0, 6}).Length(), 1.0f); // the far straight bows out a little
    // No other track point is nearer.
    for (float d = 0; d < follower->TrackLength(); d += 0.1f)
        EXPECT_GE((follower->TrackPoint(d) - Vec3{21.3f, 0, 6}).Length() + 1e-3f, (nearest - Vec3{21.3f, 0, 6}).Length())
            << "the track point at distance " << d << " is nearer than the one found";
    EXPECT_TRUE(Near(miner->GetTransform().Position(), {21.3f, 0, 6})); // off: not moved yet
}

TEST_F(TrackFollowerTest, TrackObjectCarriesThePoints)
{
    SceneObject* rails = Make("Rails");
    rails->GetTransform().SetPosition({100, 0, 0});
    rails->GetTransform().SetEulerAngles({0, 90, 0});
    follower->track = rails;
    follower->startAtNearestPoint = false;
    follower->startDistance = 10.0f;
    // Passing the first frame switched off keeps the distance at exactly 10; switching on then
    // places the miner without advancing it.
    follower->SetFollowing(false);
    Step();
    follower->SetFollowing(true);
    // The rails turn local (x, y, z) to world (z, y, -x), then move it.
    TrackCurve local;
    local.Build(UNEVEN);
    const Vec3 p = local.PointAt(10.0f);
    const Vec3 t = local.TangentAt(10.0f);
    // The position is turned and then offset by 100, while the direction below is only turned.
    EXPECT_TRUE(Near(miner->GetTransform().Position(), {100 + p.z, p.y, -p.x}, 1e-3f));
    EXPECT_TRUE(Near(miner->GetTransform().Forward(), {t.z, t.y, -t.x}, 1e-3f));
}

TEST_F(TrackFollowerTest, TrackOfNoLengthWarnsAndStays)
{
    follower->points = {{2, 0, 2}};
    miner->GetTransform().SetPosition({2, 0, 2});
    Step(10);
    EXPECT_TRUE(Near(miner->GetTransform().Position(), {2, 0, 2}));
    // Ten frames ran, yet the warning may appear just once.
    EXPECT_EQ(log.Count(LogLevel::Warning, "track of no length"), 1);
}

} // namespace
