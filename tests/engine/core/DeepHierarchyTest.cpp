// Hierarchies far deeper than any scene should have must still build in time
// linear in their size and come apart without running out of stack.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// A walk that recursed once per level would nest 100000 calls.
constexpr int DEPTH = 100000;

// Where Marker logs its depth when destroyed. Null means that nobody is listening, as in the tests
// that do not check the order.
std::vector<int>* destroyed = nullptr;

class Marker : public Component {
    ENGINE_OBJECT(Marker)
public:
    int depth = 0;
    void OnDestroy() override
    {
        if (destroyed)
            destroyed->push_back(depth);
    }
};

class DeepHierarchy : public WorldTest {
protected:
    // A chain: each object the only child of the one before. Every object
    // carries a marker holding its depth.
    void BuildChain(int depth)
    {
        chain.reserve(static_cast<size_t>(depth));
        for (int i = 0; i < depth; ++i) {
            SceneObject* o = Make("Link");
            if (!chain.empty())
                o->GetTransform().SetParent(&chain.back()->GetTransform(), false);
            // Depth counts from 0 at the root, so the last link holds depth - 1.
            o->AddComponent<Marker>()->depth = i;
            chain.push_back(o);
        }
    }
    // The pointer refers to a vector local to a test. TearDown runs even after a failed ASSERT, so
    // later destructions do not write to a dead vector.
    void TearDown() override { destroyed = nullptr; }

    std::vector<SceneObject*> chain;
};

} // namespace

ENGINE_DEFINE_TYPE(Marker, Component) {}

TEST_F(DeepHierarchy, DestroyingTheRootTakesTheWholeChainDeepestFirst)
{
    BuildChain(DEPTH);
    Step();
    std::vector<int> order;
    destroyed = &order;
    // A handle is kept because the object's pointer must not be used after destruction, while a
    // handle can still be resolved, to null.
    const ObjectHandle deepest = chain.back()->Handle();

    world.DestroyImmediate(chain.front());

    EXPECT_TRUE(world.Objects().empty());
    EXPECT_EQ(Object::Resolve(deepest), nullptr);
    // Must be an ASSERT: the loop below indexes up to DEPTH - 1 and would read past the end of a
    // shorter list.
    ASSERT_EQ(order.size(), static_cast<size_t>(DEPTH));
    // Entry 0 should be depth 99999 and the last entry depth 0.
    for (int i = 0; i < DEPTH; ++i)
        if (order[static_cast<size_t>(i)] != DEPTH - 1 - i) {
            ADD_FAILURE() << "destroy " << i << " was depth " << order[static_cast<size_t>(i)];
            // One wrong entry usually shifts those after it, so a single report replaces up to
            // 100000.
            break;
        }
}

TEST_F(DeepHierarchy, ActiveFlagAndSceneReachTheDeepestObject)
{
    BuildChain(DEPTH);
    SceneObject* deepest = chain.back();
    // Only the root is switched; the flag has to travel down the whole chain.
    chain.front()->SetActive(false);
    EXPECT_FALSE(deepest->ActiveInHierarchy());
    EXPECT_FALSE(deepest->GetComponent<Marker>()->IsActiveAndEnabled());
    chain.front()->SetActive(true);
    EXPECT_TRUE(deepest->ActiveInHierarchy());

    // Moving the chain under an object of another scene moves all of it there.
    Scene* other = world.CreateScene("Other");
    SceneObject* holder = world.CreateObject("Holder", other);
    chain.front()->GetTransform().SetParent(&holder->GetTransform());
    EXPECT_EQ(deepest->GetScene(), other);
    // The holder is now the top of the chain, so the deepest link's root is no longer the first
    // link.
    EXPECT_EQ(&deepest->GetTransform().Root(), &holder->GetTransform());
}

TEST_F(DeepHierarchy, WorldPlacementOfTheDeepestObject)
{
    BuildChain(DEPTH);
    for (SceneObject* o : chain)
        o->GetTransform().SetLocalPosition({0, 1, 0});
    chain.front()->GetTransform().SetLocalScale({2, 2, 2});
    Transform& deepest = chain.back()->GetTransform();
    // The root's own offset of 1 is not scaled by its own scale, but the 99999 offsets below it
    // are doubled: 1 + 199998 = 199999.
    EXPECT_FLOAT_EQ(deepest.Position().y, 1 + 2.0f * (DEPTH - 1));
    EXPECT_EQ(deepest.Rotation(), Quat::Identity());
    EXPECT_EQ(deepest.LossyScale(), (Vec3{2, 2, 2}));
    // Undoes the placement: (1 - 199999) / 2 = -99999. The tolerance of 1 leaves room for float
    // rounding over so many levels.
    EXPECT_NEAR(deepest.InverseTransformPoint({0, 1, 0}).y, -(DEPTH - 1.0f), 1.0f);
}

TEST_F(DeepHierarchy, ReparentingStillRefusesCycles)
{
    BuildChain(4);
    Transform& top = chain[0]->GetTransform();
    Transform& bottom = chain[3]->GetTransform();
    // Both this call and the self-parenting one after it are refused quietly, leaving the existing
    // links as they were.
    top.SetParent(&bottom);
    top.SetParent(&top);
    EXPECT_EQ(top.Parent(), nullptr);
    EXPECT_EQ(bottom.Parent(), &chain[2]->GetTransform());
}
