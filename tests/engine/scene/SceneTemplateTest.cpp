/*
 * Loads template files and checks the copies made from them. Load gives back one kept
 * SceneTemplate per path, which data assets and other templates then point to, and Instantiate
 * builds a new tree from it in a scene or under a parent. References inside the file are
 * redirected to the copy's own objects, and the probes' journal shows the order in which a copy is
 * filled and brought to life. Refused files give null and a message.
 */
#include <gtest/gtest.h>

#include "support/SceneProbes.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneTemplate.h"

using namespace engine;

namespace {

// Reports the loader's message but does not stop the test, because fatal assertions work only in
// functions returning void. Callers must therefore check for null themselves.
const SceneTemplate* LoadOrFail(const char* path)
{
    std::string error;
    const SceneTemplate* t = SceneTemplate::Load(path, error);
    EXPECT_NE(t, nullptr) << error;
    return t;
}

// Relies on the gem's root having the shard as its first child.
SceneObject* Shard(SceneObject* gem) { return &gem->GetTransform().Child(0).GetObject(); }

} // namespace

TEST_F(SceneFileTest, TemplateCopiesPointInsideThemselves)
{
    const SceneTemplate* gem = LoadOrFail("templates/Gem.json");
    ASSERT_NE(gem, nullptr);
    Scene* scene = world.CreateScene("Mine");
    SceneObject* a = gem->Instantiate(scene);
    SceneObject* b = gem->Instantiate(scene);
    ASSERT_TRUE(a && b) << "the template made no copy";
    ASSERT_NE(a, b);

    for (SceneObject* copy : {a, b}) {
        SCOPED_TRACE(copy == a ? "first copy" : "second copy");
        SceneProbe* root = copy->GetComponent<SceneProbe>();
        SceneProbe* shard = Shard(copy)->GetComponent<SceneProbe>();
        EXPECT_EQ(copy->GetScene(), scene);
        // The file refers to the shard by id. In a copy that must lead to this copy's own shard,
        // not to the other copy or to anything held by the template.
        EXPECT_EQ(root->target.Get(), Shard(copy));
        EXPECT_EQ(root->peer.Get(), shard);
        EXPECT_EQ(shard->peer.Get(), root);
        // The identifier belongs to placed instances; copies never share one.
        EXPECT_EQ(root->guid, "");
        EXPECT_TRUE(Near(Shard(copy)->GetTransform().LocalPosition(), {0, 0.5f, 0}));
    }
    EXPECT_NE(a->GetComponent<SceneProbe>()->peer.Get(), b->GetComponent<SceneProbe>()->peer.Get());
    // One warning for two copies, so the dropped guid is reported when the template is loaded and
    // not again for each Instantiate.
    EXPECT_EQ(log.Count(LogLevel::Warning, "templates/Gem.json: /objects/0/components/0/fields/guid"), 1);
}

TEST_F(SceneFileTest, TemplateCopyComesToLifeAsAWhole)
{
    const SceneTemplate* gem = LoadOrFail("templates/Gem.json");
    ASSERT_NE(gem, nullptr);
    EXPECT_TRUE(Journal().empty()) << "loading a template runs nothing";
    gem->Instantiate(world.CreateScene("Mine"));
    // Both reads come before the first create, so a component that wakes up finds the fields of
    // the whole copy filled in, the shard's included. After that, create and enable run as a pair,
    // component by component, root first.
    const std::vector<std::string> expected = {"read gem", "read shard", "create gem", "enable gem", "create shard",
                                               "enable shard"};
    EXPECT_EQ(Journal(), expected);
}

TEST_F(SceneFileTest, TemplateCopyIsPlacedUnderItsParent)
{
    const SceneTemplate* gem = LoadOrFail("templates/Gem.json");
    ASSERT_NE(gem, nullptr);
    Scene* scene = world.CreateScene("Mine");
    SceneObject* holder = world.CreateObject("Holder", scene);
    holder->GetTransform().SetPosition({10, 0, 0});

    SceneObject* local = gem->Instantiate(holder->GetTransform());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetTransform().Parent(), &holder->GetTransform());
    EXPECT_EQ(local->GetScene(), scene);
    // Without a position the copy keeps its place relative to the parent, so it ends up at the
    // holder's x of 10.
    EXPECT_TRUE(Near(local->GetTransform().Position(), {10, 0, 0}));

    // Position and rotation are in world space even with a parent: the copy stands at x = 1 under
    // a holder at x = 10, which makes its local x -9.
    SceneObject* placed = gem->Instantiate({1, 2, 3}, Quat::Euler(0, 90, 0), &holder->GetTransform());
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(Near(placed->GetTransform().Position(), {1, 2, 3}));
    EXPECT_TRUE(Near(placed->GetTransform().EulerAngles(), {0, 90, 0}));
    EXPECT_EQ(holder->GetTransform().ChildCount(), 2);
}

TEST_F(SceneFileTest, DataAssetsAndTemplatesNameTemplates)
{
    const SceneTemplate* gem = LoadOrFail("templates/Gem.json");
    auto* asset = Resources::Load<ProbeAsset>("Probes/WithTemplate");
    ASSERT_NE(asset, nullptr);
    // Compares addresses: the asset's reference must reach the same kept template that Load
    // returned, not a second reading of the file.
    EXPECT_EQ(asset->gem.asset, gem);

    // A template may name itself (a spawner that spawns spawners).
    const SceneTemplate* spawner = LoadOrFail("templates/Spawner.json");
    ASSERT_NE(spawner, nullptr);
    SceneObject* copy = spawner->Instantiate(world.CreateScene("Mine"));
    ASSERT_NE(copy, nullptr);
    // For this to hold, the reference in the file must resolve to the template that is still being
    // loaded, otherwise loading would go round in circles.
    EXPECT_EQ(copy->GetComponent<SceneProbe>()->spawn.asset, spawner);
    // This overload takes the typed reference and returns the probe of the new copy rather than
    // its root object.
    SceneProbe* second = Instantiate(copy->GetComponent<SceneProbe>()->spawn, {0, 0, 0}, Quat());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(&second->GetObject(), copy);
}

TEST_F(SceneFileTest, RefusedTemplatesSayWhyAndAreNotKept)
{
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"templates/TwoRoots.json", "templates/TwoRoots.json: /objects: a template has exactly one root object; found 2"},
        {"templates/BadValue.json", "templates/BadValue.json: /objects/0/components/0/fields/peer: no object or component of this file has id 5"},
        {"templates/Nope.json", "templates/Nope.json: the file cannot be read"},
        {"../templates/Gem.json", "leaves the content folder"},
    };
    for (const Case& c : cases) {
        // The second attempt shows that a refusal is not remembered: it must give the full reason
        // again, not a bare null.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string error;
            EXPECT_EQ(SceneTemplate::Load(c.path, error), nullptr) << c.path;
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
    EXPECT_TRUE(world.Objects().empty());
}
