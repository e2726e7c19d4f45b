/*
 * Tests for helpers that walk a tree of scene objects: a search by tag, setters for layer and tag,
 * and a tool that strips components. They share one tree of four objects, built anew by SetUp()
 * for each test. The search and the setters are also given a null object, which they must accept.
 */
#include "game/util/SceneObjectExtensions.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/TextLabel.h"
#include "game/util/RemoveAllComponentsInChildren.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// root -> A("x") -> B; root -> C("x")
class ObjectTree : public WorldTest {
protected:
    void SetUp() override
    {
        root = Make("root");
        a = Child(root, "A");
        b = Child(a, "B");
        c = Child(root, "C");
        // Both A and C carry the tag, so a search from the root has two possible answers and the
        // test can tell which comes first.
        a->SetTag("x");
        c->SetTag("x");
    }
    SceneObject* Child(SceneObject* parent, const char* name)
    {
        SceneObject* o = Make(name);
        o->GetTransform().SetParent(&parent->GetTransform());
        return o;
    }
    SceneObject *root = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ObjectTree, FindChildByTagSearchesDepthFirstInChildOrder)
{
    EXPECT_EQ(SceneObjectExtensions::FindChildByTagRecursively(root, "x"), a);
    EXPECT_EQ(SceneObjectExtensions::FindChildByTagRecursively(a, "x"), a); // the object itself
    b->SetTag("y");
    EXPECT_EQ(SceneObjectExtensions::FindChildByTagRecursively(root, "y"), b);
    EXPECT_EQ(SceneObjectExtensions::FindChildByTagRecursively(root, "none"), nullptr);
    EXPECT_EQ(SceneObjectExtensions::FindChildByTagRecursively(nullptr, "x"), nullptr);
}

TEST_F(ObjectTree, LayerAndTagReachTheWholeTree)
{
    // Starting at A reaches A and B; the parent and the sibling branch must keep layer 0.
    SceneObjectExtensions::SetLayerRecursively(a, 8);
    EXPECT_EQ(a->Layer(), 8);
    EXPECT_EQ(b->Layer(), 8);
    EXPECT_EQ(root->Layer(), 0);
    EXPECT_EQ(c->Layer(), 0);
    SceneObjectExtensions::SetTagRecursively(root, "z");
    for (SceneObject* o : {root, a, b, c})
        EXPECT_EQ(o->Tag(), "z") << o->Name();
    // Nothing is expected afterwards: the test passes if the calls with a null object simply
    // return.
    SceneObjectExtensions::SetLayerRecursively(nullptr, 3);
    SceneObjectExtensions::SetTagRecursively(nullptr, "q");
}

// The tool strips every component of the tree, itself included; the objects stay.
TEST_F(ObjectTree, RemoveAllComponentsLeavesTheBareTree)
{
    a->SetActive(false); // inactive parts of the tree are stripped too
    auto* tool = root->AddComponent<RemoveAllComponentsInChildren>();
    root->AddComponent<TextLabel>();
    b->AddComponent<MeshRenderer>();
    c->AddComponent<TextLabel>();
    // The tool removes itself, so the raw pointer must not be used after Execute(); the reference
    // can still be asked whether its target is alive.
    const Ref<RemoveAllComponentsInChildren> toolRef(tool);
    tool->Execute();
    EXPECT_FALSE(toolRef);
    // Checked before any Step(), so the removal has to take effect within Execute(). The transform
    // is not among the components and survives.
    for (SceneObject* o : {root, a, b, c})
        EXPECT_TRUE(o->Components().empty()) << o->Name();
    EXPECT_EQ(b->GetTransform().Parent(), &a->GetTransform());
    // One frame has to run with the components already gone.
    Step();
}

} // namespace
