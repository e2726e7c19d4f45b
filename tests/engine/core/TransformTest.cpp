/*
 * Checks rotations, parent-child placement, child order and the counting of writes against values
 * worked out by hand or kept in a plain list. The angle and interpolation tests take their cases
 * from tables, while the hierarchy tests build small trees from objects that the world fixture
 * makes. Those trees are written through one transform and read back through it or a relative, so
 * a wrong step between local and world space shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "support/WorldFixture.h"

using namespace engine;

// One row of the table: a rotation in degrees and the unit vector it must turn the forward axis
// into. A yaw of 90, for example, takes +Z to +X.
struct EulerCase {
    Vec3 euler;
    Vec3 forward; // where +Z ends up
};

class EulerAngles : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerAngles, RotateForwardAndReadBack)
{
    const auto [euler, forward] = GetParam();
    const Quat q = Quat::Euler(euler);
    EXPECT_TRUE(Near(q * Vec3::Forward(), forward)) << "euler " << euler.x << "," << euler.y << "," << euler.z;
    // The angles read back are not compared with the ones put in, since several triples describe
    // the same rotation: -90 comes back as 270, and at a pitch of 90 yaw and roll turn about the
    // same axis. Rebuilding a rotation from them and comparing that holds for every row.
    const Vec3 back = q.EulerAngles();
    EXPECT_TRUE(Near(Quat::Euler(back), q));
    for (int i = 0; i < 3; ++i) {
        // The range is half open: 0 is allowed and 360 is not, so a full turn has one reading
        // only.
        EXPECT_GE(back[i], 0.0f) << "angle " << i << " read back below 0";
        EXPECT_LT(back[i], 360.0f) << "angle " << i << " read back at or above 360";
    }
}

// In the last row the roll of 10 leaves +Z alone, the pitch of 30 tips it to (0, -0.5, 0.866), and
// the yaw of 90 then swings the Z part onto X, which gives (0.866, -0.5, 0).
INSTANTIATE_TEST_SUITE_P(Table, EulerAngles,
                         testing::Values(EulerCase{{0, 0, 0}, {0, 0, 1}}, EulerCase{{0, 90, 0}, {1, 0, 0}},
                                         EulerCase{{0, -90, 0}, {-1, 0, 0}}, EulerCase{{0, 180, 0}, {0, 0, -1}},
                                         // Positive pitch tips the nose down in a left-handed frame.
                                         EulerCase{{90, 0, 0}, {0, -1, 0}}, EulerCase{{-45, 0, 0}, {0, 0.70710678f, 0.70710678f}},
                                         // Roll does not move the forward axis.
                                         EulerCase{{0, 0, 77}, {0, 0, 1}}, EulerCase{{30, 90, 10}, {0.8660254f, -0.5f, 0}}));

TEST(Euler, AppliesRollThenPitchThenYaw)
{
    const Quat q = Quat::Euler(10, 20, 30);
    // In a quaternion product the rightmost factor acts on a vector first, so this reads as roll
    // about Z, then pitch about X, then yaw about Y.
    const Quat expected = Quat::AngleAxis(20, Vec3::Up()) * Quat::AngleAxis(10, Vec3::Right()) *
                          Quat::AngleAxis(30, Vec3::Forward());
    EXPECT_TRUE(Near(q, expected));
    // The angles can be compared directly here because they are already within 0 to 360 and the
    // pitch is far from 90, where the split between yaw and roll would be ambiguous.
    EXPECT_TRUE(Near(q.EulerAngles(), Vec3{10, 20, 30}, 1e-3f));
}

TEST(Euler, NegativeAnglesReadBackInRange)
{
    EXPECT_TRUE(Near(Quat::Euler(0, -90, 0).EulerAngles(), Vec3{0, 270, 0}, 1e-3f));
}

TEST_F(WorldTest, WorldPlacementFollowsParent)
{
    SceneObject* parent = Make("parent");
    SceneObject* child = Make("child");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    // With false the child keeps its local values instead of its world placement, so the local
    // position set next is measured in the parent's turned and scaled space.
    child->GetTransform().SetParent(&parent->GetTransform(), false);
    child->GetTransform().SetLocalPosition({0, 0, 1});

    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw of 90 to (2, 0, 0) and
    // moved by the parent's position to (12, 0, 0).
    EXPECT_TRUE(Near(child->GetTransform().Position(), {12, 0, 0}));
    EXPECT_TRUE(Near(child->GetTransform().Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(child->GetTransform().LossyScale(), {2, 2, 2}));

    // The same path backwards: less the parent's position this is (0, 0, -4), turning back by 90
    // degrees gives (4, 0, 0), and dividing by the scale of 2 leaves the local position (2, 0, 0).
    child->GetTransform().SetPosition({10, 0, -4});
    EXPECT_TRUE(Near(child->GetTransform().LocalPosition(), {2, 0, 0}));
    EXPECT_TRUE(Near(parent->GetTransform().InverseTransformPoint({10, 0, -4}), {2, 0, 0}));
}

TEST_F(WorldTest, ReparentingKeepsOrDropsWorldPlacement)
{
    SceneObject* a = Make("a");
    SceneObject* b = Make("b");
    SceneObject* c = Make("c");
    a->GetTransform().SetPosition({5, 1, 0});
    a->GetTransform().SetEulerAngles({0, 90, 0});
    c->GetTransform().SetPosition({1, 2, 3});
    c->GetTransform().SetEulerAngles({0, 45, 0});

    // With true the world placement stays and the local values must be worked out anew against the
    // moved and turned parent.
    c->GetTransform().SetParent(&a->GetTransform(), true);
    EXPECT_TRUE(Near(c->GetTransform().Position(), {1, 2, 3}));
    EXPECT_TRUE(Near(c->GetTransform().EulerAngles(), {0, 45, 0}, 1e-3f));

    // Nothing has moved b, so once c keeps its local values under it, world and local position
    // must be the same.
    c->GetTransform().SetParent(&b->GetTransform(), false);
    EXPECT_TRUE(Near(c->GetTransform().Position(), c->GetTransform().LocalPosition()));

    // A parent inside the object's own subtree would make a cycle: refused.
    b->GetTransform().SetParent(&c->GetTransform());
    // b had no parent before the refused call, so it must still have none.
    EXPECT_EQ(b->GetTransform().Parent(), nullptr);
}

TEST_F(WorldTest, ChildrenKeepTheirOrder)
{
    SceneObject* root = Make("root");
    std::vector<SceneObject*> kids;
    for (const char* n : {"k0", "k1", "k2"}) {
        kids.push_back(Make(n));
        kids.back()->GetTransform().SetParent(&root->GetTransform());
    }
    EXPECT_EQ(root->GetTransform().ChildCount(), 3);
    // Moving the last child to the front pushes the others back by one: k0 goes from index 0 to 1
    // and k1 from 1 to 2.
    kids[2]->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(&root->GetTransform().Child(0), &kids[2]->GetTransform());
    EXPECT_EQ(kids[0]->GetTransform().SiblingIndex(), 1);
    EXPECT_EQ(root->GetTransform().Find("k1"), &kids[1]->GetTransform());
}

// Children leave their parent in constant time and the list is closed up
// later, so the order and every index must come out as if each removal had
// closed the list at once: random runs of edits (destroys, moves to another
// parent, new children, reorders) between two reads, against a plain list.
TEST_F(WorldTest, ChildrenStayInOrderAcrossRunsOfRemovals)
{
    // The fixed seed makes every run perform the same edits, so a failing round can be repeated.
    RandomGenerator random(7);
    Transform& root = Make("root")->GetTransform();
    Transform& away = Make("away")->GetTransform();
    // The plain list that every edit below is mirrored in. It must change in step with the real
    // children, or later comparisons mean nothing.
    std::vector<Transform*> model;
    int named = 0;
    // The running number gives each child a name of its own, which the lookup by name at the end
    // of a round needs to find exactly one match.
    const auto add = [&] {
        SceneObject* o = Make(("c" + std::to_string(named++)).c_str());
        o->GetTransform().SetParent(&root, false);
        model.push_back(&o->GetTransform());
    };
    for (int i = 0; i < 40; ++i)
        add();
    for (int round = 0; round < 200; ++round) {
        const int edits = random.Range(1, 12);
        // Edits can use up the list, and with no entries left there would be no valid index to
        // pick, so the run ends early.
        for (int e = 0; e < edits && !model.empty(); ++e) {
            // The upper bound of an integer range is exclusive, so k is a valid index into the
            // model.
            const size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(model.size())));
            switch (random.Range(0, 5)) {
            case 0: // destroyed, front ones most often
                // Dividing by 4 keeps the pick in the first quarter: with 40 children k is at most
                // 39 and the index at most 9. The object goes before its model entry, which is the
                // pointer used to reach it.
                world.DestroyImmediate(&model[k / 4]->GetObject());
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(k / 4));
                break;
            case 1:
                world.DestroyImmediate(&model[k]->GetObject());
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            case 2: // moved under another parent
                model[k]->SetParent(&away, false);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            case 3:
                add();
                break;
            default: { // reordered (this reads the list, closing it up)
                // The target runs from two before the front to one past the size, so out-of-range
                // indexes are tried as well.
                const int to = random.Range(-2, static_cast<int>(model.size()) + 2);
                Transform* t = model[k];
                t->SetSiblingIndex(to);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
                // The size is taken after the erase, so the clamp ends at the last place. With 10
                // children 9 remain here, and targets 9, 10 and 11 all put the child last, while
                // -2 and -1 put it first.
                const size_t at = static_cast<size_t>(std::clamp(to, 0, static_cast<int>(model.size())));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), t);
            }
            }
        }
        // Removals outweigh single additions, so the list is refilled to keep enough children for
        // long runs of edits.
        if (model.size() < 10)
            for (int i = 0; i < 20; ++i)
                add();
        SCOPED_TRACE("round " + std::to_string(round));
        // A sibling index read first, before anything else closes the list.
        if (!model.empty()) {
            const size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(model.size())));
            ASSERT_EQ(model[k]->SiblingIndex(), static_cast<int>(k));
        }
        // These are fatal checks: once the real list and the model differ, the rounds after it
        // would only repeat the same error.
        ASSERT_EQ(root.Children(), model);
        ASSERT_EQ(root.ChildCount(), static_cast<int>(model.size()));
        for (size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(model[i]->SiblingIndex(), static_cast<int>(i));
        if (!model.empty()) {
            EXPECT_EQ(root.Find(model.back()->GetObject().Name()), model.back());
        }
    }
    // Everything taken away one by one, the last first and then the first first.
    for (size_t i = model.size() / 2; i-- > 0;) {
        // Half of the children go from the back and the rest from the front, for instance 5 and
        // then 6 of 11. The test does not read the list again until all are gone.
        world.DestroyImmediate(&model.back()->GetObject());
        model.pop_back();
    }
    while (!model.empty()) {
        world.DestroyImmediate(&model.front()->GetObject());
        model.erase(model.begin());
    }
    EXPECT_EQ(root.ChildCount(), 0);
    EXPECT_TRUE(root.Children().empty());
}

// One row of the table: two rotations, the fraction t between them, and the turn expected. t may
// lie outside 0 to 1 to test going past either end.
struct SlerpCase {
    Vec3 from, to; // Euler angles
    float t;
    float angleFromA; // degrees turned from `from`, by SlerpUnclamped
    bool pastTheEnds; // Slerp stops at the nearer end instead
};

class SlerpTable : public testing::TestWithParam<SlerpCase> {};

TEST_P(SlerpTable, TurnsAlongTheShortArcAndOnlyTheUnclampedGoesPastTheEnds)
{
    const SlerpCase c = GetParam();
    const Quat a = Quat::Euler(c.from), b = Quat::Euler(c.to);
    const Quat u = Quat::SlerpUnclamped(a, b, c.t);
    // The angle between two rotations has no sign, so t = -0.25 on a 90 degree arc is expected as
    // 22.5, although it turns the other way.
    EXPECT_NEAR(Quat::Angle(a, u), c.angleFromA, 0.05f);
    // The result must stay of unit length, also where t lies past the ends, or it would no longer
    // be a pure rotation.
    EXPECT_NEAR(u.x * u.x + u.y * u.y + u.z * u.z + u.w * u.w, 1.0f, 1e-5f);
    const Quat clamped = Quat::Slerp(a, b, c.t);
    if (c.pastTheEnds) {
        EXPECT_TRUE(Near(clamped, c.t > 1 ? b : a));
    } else {
        EXPECT_NEAR(Quat::Angle(clamped, u), 0.0f, 0.05f);
    }
}

// The expected angle is the size of t times the short arc: 1.5 times 90 is 135, and half of the 60
// degrees left from 300 is 30. In the last row twice 0.5 degrees gives 1.
INSTANTIATE_TEST_SUITE_P(Cases, SlerpTable,
                         testing::Values(SlerpCase{{0, 0, 0}, {0, 90, 0}, 0.0f, 0.0f, false},
                                         SlerpCase{{0, 0, 0}, {0, 90, 0}, 0.5f, 45.0f, false},
                                         SlerpCase{{0, 0, 0}, {0, 90, 0}, 1.0f, 90.0f, false},
                                         SlerpCase{{0, 0, 0}, {0, 90, 0}, 1.5f, 135.0f, true},
                                         SlerpCase{{0, 0, 0}, {0, 90, 0}, -0.25f, 22.5f, true},
                                         // Across the hemisphere: 300 degrees one way is 60 the other.
                                         SlerpCase{{0, 0, 0}, {0, 300, 0}, 0.5f, 30.0f, false},
                                         // Nearly equal: the linear blend, normalised.
                                         SlerpCase{{0, 10, 0}, {0, 10.5f, 0}, 2.0f, 1.0f, true}));

TEST_F(WorldTest, LookAtFacesTheTarget)
{
    SceneObject* o = Make();
    o->GetTransform().SetPosition({1, 0, 1});
    o->GetTransform().LookAt({1, 0, 5});
    EXPECT_TRUE(Near(o->GetTransform().Forward(), {0, 0, 1}));
    // The target lies 4 units along -X, a yaw of -90, which takes the right axis from +X to +Z and
    // leaves up as it was.
    o->GetTransform().LookAt({-3, 0, 1});
    EXPECT_TRUE(Near(o->GetTransform().Forward(), {-1, 0, 0}));
    EXPECT_TRUE(Near(o->GetTransform().Right(), {0, 0, 1}));
    EXPECT_TRUE(Near(o->GetTransform().Up(), {0, 1, 0}));
}

// Code that keeps world positions between steps trusts WatchedWrites() to
// move whenever a watched transform's world placement may have changed: a
// write that slips past it leaves that code with a stale position.
TEST_F(WorldTest, EveryWriteThatCanMoveAWatchedTransformIsNoted)
{
    struct Write {
        const char* name;
        void (*apply)(Transform&);
    };
    // None of these lambdas captures anything, which is what lets them convert to the plain
    // function pointer in the table.
    const Write writes[] = {
        {"SetLocalPosition", [](Transform& t) { t.SetLocalPosition({1, 2, 3}); }},
        {"SetPosition", [](Transform& t) { t.SetPosition({3, 2, 1}); }},
        {"Translate", [](Transform& t) { t.Translate({0, 1, 0}); }},
        {"SetLocalRotation", [](Transform& t) { t.SetLocalRotation(Quat::Euler({0, 30, 0})); }},
        {"SetRotation", [](Transform& t) { t.SetRotation(Quat::Euler({0, 60, 0})); }},
        {"SetLocalEulerAngles", [](Transform& t) { t.SetLocalEulerAngles({10, 0, 0}); }},
        {"SetEulerAngles", [](Transform& t) { t.SetEulerAngles({0, 0, 10}); }},
        {"Rotate", [](Transform& t) { t.Rotate({0, 5, 0}); }},
        {"LookAt", [](Transform& t) { t.LookAt({9, 9, 9}); }},
        {"SetPositionAndRotation", [](Transform& t) { t.SetPositionAndRotation({1, 1, 1}, Quat::Identity()); }},
        {"SetLocalScale", [](Transform& t) { t.SetLocalScale({2, 2, 2}); }},
    };
    Transform& grand = Make("Grand")->GetTransform();
    Transform& parent = Make("Parent")->GetTransform();
    Transform& watched = Make("Watched")->GetTransform();
    Transform& bystander = Make("Bystander")->GetTransform();
    Transform& child = Make("Child of the watched")->GetTransform();
    parent.SetParent(&grand, false);
    watched.SetParent(&parent, false);
    child.SetParent(&watched, false);
    watched.Watch();
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        // The watched transform and both of its ancestors: a write to any of them can move it.
        // Only a change of the counter is required, not by how much.
        for (Transform* t : {&watched, &parent, &grand}) {
            const uint64_t before = Transform::WatchedWrites();
            w.apply(*t);
            EXPECT_NE(Transform::WatchedWrites(), before) << t->GetObject().Name();
        }
        // Neither an unrelated transform nor one below the watched one can move it, so their
        // writes must leave the counter alone.
        for (Transform* t : {&bystander, &child}) {
            const uint64_t before = Transform::WatchedWrites();
            w.apply(*t);
            EXPECT_EQ(Transform::WatchedWrites(), before) << t->GetObject().Name();
        }
    }

    // A new parent, and the new parent's parent, move it too.
    Transform& newParent = Make("New parent")->GetTransform();
    Transform& newGrand = Make("New grand")->GetTransform();
    newParent.SetParent(&newGrand, false);
    uint64_t before = Transform::WatchedWrites();
    // This keeps the world placement, yet it must still be noted, as the transform now depends on
    // other ancestors.
    watched.SetParent(&newParent, true);
    EXPECT_NE(Transform::WatchedWrites(), before) << "the change of parent";
    before = Transform::WatchedWrites();
    newGrand.SetPosition({0, 5, 0});
    EXPECT_NE(Transform::WatchedWrites(), before) << "the new grandparent";
    // A watched subtree hung under another: its new ancestors are watched.
    Transform& top = Make("Top")->GetTransform();
    newGrand.SetParent(&top, false);
    before = Transform::WatchedWrites();
    top.SetLocalScale({3, 3, 3});
    EXPECT_NE(Transform::WatchedWrites(), before) << "the new top";

    // Watches count: one of two taken off still watches.
    watched.Watch();
    watched.Unwatch();
    before = Transform::WatchedWrites();
    watched.SetLocalPosition({0, 0, 0});
    EXPECT_NE(Transform::WatchedWrites(), before) << "one watch left";
    // This takes off the last watch, the one set before the table of writes was run.
    watched.Unwatch();
    before = Transform::WatchedWrites();
    watched.SetLocalPosition({1, 0, 0});
    EXPECT_EQ(Transform::WatchedWrites(), before) << "no watch left";
}

// A new parent's children list may be the storage of one that went: it must
// hold only the new children, in order, however it grows.
TEST_F(WorldTest, ChildrenListsOfGoneParentsHoldOnlyTheNewChildren)
{
    // Parents with short and long lists are destroyed first, so that lists of different sizes are
    // there to be used again.
    for (int size : {3, 40, 1}) {
        SceneObject* gone = Make("gone");
        for (int i = 0; i < size; ++i)
            Make("old")->GetTransform().SetParent(&gone->GetTransform());
        world.DestroyImmediate(gone);
    }
    for (int round = 0; round < 3; ++round) {
        Transform& parent = Make("parent")->GetTransform();
        std::vector<Transform*> model;
        // The rounds make 2, 22 and 42 children, so the lists both stay short and grow long.
        for (int i = 0; i < 20 * round + 2; ++i) {
            model.push_back(&Make(("c" + std::to_string(i)).c_str())->GetTransform());
            model.back()->SetParent(&parent, false);
        }
        // Removing the first child must shift every index after it down by one.
        world.DestroyImmediate(&model[0]->GetObject());
        model.erase(model.begin());
        ASSERT_EQ(parent.Children(), model);
        for (size_t i = 0; i < model.size(); ++i)
            EXPECT_EQ(model[i]->SiblingIndex(), static_cast<int>(i));
    }
}
