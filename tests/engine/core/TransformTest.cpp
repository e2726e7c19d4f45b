#include <gtest/gtest.h>

#include "support/WorldFixture.h"

using namespace engine;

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
    const Vec3 back = q.EulerAngles();
    EXPECT_TRUE(Near(Quat::Euler(back), q));
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(back[i], 0.0f) << "angle " << i << " read back below 0";
        EXPECT_LT(back[i], 360.0f) << "angle " << i << " read back at or above 360";
    }
}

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
    const Quat expected = Quat::AngleAxis(20, Vec3::Up()) * Quat::AngleAxis(10, Vec3::Right()) *
                          Quat::AngleAxis(30, Vec3::Forward());
    EXPECT_TRUE(Near(q, expected));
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
    child->GetTransform().SetParent(&parent->GetTransform(), false);
    child->GetTransform().SetLocalPosition({0, 0, 1});

    EXPECT_TRUE(Near(child->GetTransform().Position(), {12, 0, 0}));
    EXPECT_TRUE(Near(child->GetTransform().Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(child->GetTransform().LossyScale(), {2, 2, 2}));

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

    c->GetTransform().SetParent(&a->GetTransform(), true);
    EXPECT_TRUE(Near(c->GetTransform().Position(), {1, 2, 3}));
    EXPECT_TRUE(Near(c->GetTransform().EulerAngles(), {0, 45, 0}, 1e-3f));

    c->GetTransform().SetParent(&b->GetTransform(), false);
    EXPECT_TRUE(Near(c->GetTransform().Position(), c->GetTransform().LocalPosition()));

    // A parent inside the object's own subtree would make a cycle: refused.
    b->GetTransform().SetParent(&c->GetTransform());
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
    kids[2]->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(&root->GetTransform().Child(0), &kids[2]->GetTransform());
    EXPECT_EQ(kids[0]->GetTransform().SiblingIndex(), 1);
    EXPECT_EQ(root->GetTransform().Find("k1"), &kids[1]->GetTransform());
}

TEST_F(WorldTest, LookAtFacesTheTarget)
{
    SceneObject* o = Make();
    o->GetTransform().SetPosition({1, 0, 1});
    o->GetTransform().LookAt({1, 0, 5});
    EXPECT_TRUE(Near(o->GetTransform().Forward(), {0, 0, 1}));
    o->GetTransform().LookAt({-3, 0, 1});
    EXPECT_TRUE(Near(o->GetTransform().Forward(), {-1, 0, 0}));
    EXPECT_TRUE(Near(o->GetTransform().Right(), {0, 0, 1}));
    EXPECT_TRUE(Near(o->GetTransform().Up(), {0, 1, 0}));
}
