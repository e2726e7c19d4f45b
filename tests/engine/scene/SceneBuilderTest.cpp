/*
 * Builds scenes from JSON documents and checks both outcomes: a good file gives its full
 * hierarchy, values and references, and a bad one gives an error with its place and leaves no
 * objects. The refusal cases parse text and call SceneBuilder directly, while the others load the
 * fixture's scene files through Loader(). The probe components write their steps to Journal(),
 * which shows that values are read before components are created.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/SceneProbes.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneBuilder.h"

using namespace engine;

namespace {

// Accepts null, so the result of a failed lookup can be passed straight in.
SceneProbe* ProbeOn(const SceneObject* o) { return o ? o->GetComponent<SceneProbe>() : nullptr; }

// Returns the first object with that name in the world's order, or null if there is none.
const SceneObject* Named(const World& world, std::string_view name)
{
    for (const auto& o : world.Objects())
        if (o->Name() == name)
            return o.get();
    return nullptr;
}

// One bad value and the error it must give. `where` is added to the path of the fields, so
// "/count" is expected as /objects/1/components/1/fields/count, and `what` needs to be only a part
// of the message.
struct RefusedValue {
    const char* label;
    const char* fields; // the second object's SceneProbe fields
    const char* where;  // under /objects/1/components/1/fields
    const char* what;
};

// googletest prints a parameter through this operator, so a failing case shows its label.
std::ostream& operator<<(std::ostream& os, const RefusedValue& c) { return os << c.label; }

class SceneBuilderRefuses : public SceneFileTest, public testing::WithParamInterface<RefusedValue> {};

} // namespace

// Something is built before the refused value, so a half-built scene would show.
TEST_P(SceneBuilderRefuses, LeavingNothingBehind)
{
    const RefusedValue& c = GetParam();
    // The cases lean on these ids: 1 to 3 are objects and 4 to 6 components, 5 is an EarlyProbe,
    // object 3 has no components, and 42 and 99 belong to nothing.
    const std::string text = std::string(R"({"objects": [
        {"id": 1, "name": "A", "components": [{"id": 4, "class": "SceneProbe", "fields": {"label": "a"}}]},
        {"id": 2, "name": "B", "parent": 1, "components": [{"id": 5, "class": "EarlyProbe"},
                                                           {"id": 6, "class": "SceneProbe", "fields": )") +
                             c.fields + R"(}]}, {"id": 3, "name": "C", "parent": 1}]})";
    SceneFileError error;
    // The text must parse: these values are for Build to refuse, not the parser.
    auto doc = SceneDocument::Parse(text, "scenes/Case.json", SceneDocument::Kind::Scene, error);
    ASSERT_NE(doc, nullptr) << error.Message();

    Scene* scene = world.CreateScene("Case");
    std::vector<SceneObject*> roots;
    {
        // The batch ends with this block, so the checks below see the world after its destructor
        // has run.
        World::ActivationBatch batch(world);
        EXPECT_FALSE(SceneBuilder::Build(*doc, world, {scene}, roots, error));
    }

    // The numbers in the path are positions counted from 0, not ids: /objects/1 is "B" with id 2,
    // and its /components/1 is the component with id 6.
    EXPECT_EQ(error.where, std::string("/objects/1/components/1/fields") + c.where);
    EXPECT_NE(error.what.find(c.what), std::string::npos) << error.what;
    EXPECT_TRUE(roots.empty());
    EXPECT_EQ(scene->ObjectCount(), 0u);
    EXPECT_TRUE(world.Objects().empty());
    // rfind with position 0 matches only at the start: "create early" gives 0 and fails, while
    // "read a" gives npos and passes, since reading values before the refusal is allowed.
    for (const std::string& step : Journal())
        EXPECT_NE(step.rfind("create", 0), 0u) << "a component came to life: " << step;
}

// Each label becomes part of a test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneBuilderRefuses,
    testing::Values(
        RefusedValue{"WrongType", R"({"count": "many"})", "/count", "expected an integer"},
        RefusedValue{"UnknownField", R"({"cuont": 1})", "/cuont", "not a field of SceneProbe"},
        RefusedValue{"DanglingObject", R"({"target": {"object": 99}})", "/target", "id 99"},
        RefusedValue{"DanglingInList", R"({"peers": [{"object": 1}, {"component": 42}]})", "/peers/1", "id 42"},
        RefusedValue{"WrongComponentClass", R"({"peer": {"component": 5}})", "/peer", "is a EarlyProbe, not a SceneProbe"},
        RefusedValue{"ObjectWithoutThatComponent", R"({"peer": {"object": 3}})", "/peer", "object 3 has no SceneProbe component"},
        RefusedValue{"ComponentWhereObjectWanted", R"({"target": {"component": 4}})", "/target", "an object reference is written {\"object\": id}"},
        RefusedValue{"ObjectIdAsComponent", R"({"peer": {"component": 1}})", "/peer", "is an object"},
        RefusedValue{"MalformedReference", R"({"target": 1})", "/target", "expected {\"object\": id}"},
        RefusedValue{"MissingAsset", R"({"asset": {"asset": "Probes/Nope"}})", "/asset", "could not be loaded"},
        RefusedValue{"TemplateOutsideContent", R"({"spawn": {"template": "../templates/Gem.json"}})", "/spawn",
                     "leaves the content folder"}),
    [](const testing::TestParamInfo<RefusedValue>& info) { return std::string(info.param.label); });

TEST_F(SceneFileTest, LoadedSceneHasItsHierarchyPlacementAndValues)
{
    const SceneHandle handle = Loader().LoadScene("Level");
    ASSERT_TRUE(handle.IsValid());
    EXPECT_TRUE(handle.IsLoaded());
    EXPECT_EQ(handle.Name(), "Level");
    EXPECT_EQ(handle.Path(), "scenes/Level.json");
    EXPECT_EQ(handle.BuildIndex(), 0);
    EXPECT_EQ(handle.Get()->ObjectCount(), 4u);

    const SceneObject* root = Named(world, "Root");
    const SceneObject* first = Named(world, "First Child");
    const SceneObject* second = Named(world, "Second Child");
    const SceneObject* grandchild = Named(world, "Grandchild");
    ASSERT_TRUE(root && first && second && grandchild) << "the built scene lacks one of its four objects";
    EXPECT_EQ(root->GetScene(), handle.Get());
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(root->Layer(), 8);
    EXPECT_TRUE(Near(root->GetTransform().LocalPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(root->GetTransform().LocalEulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(Near(root->GetTransform().LocalScale(), {2, 2, 2}));

    const Transform& rt = root->GetTransform();
    ASSERT_EQ(rt.ChildCount(), 2);
    EXPECT_EQ(&rt.Child(0).GetObject(), first);
    EXPECT_EQ(&rt.Child(1).GetObject(), second);
    EXPECT_EQ(grandchild->GetTransform().Parent(), &first->GetTransform());
    EXPECT_FALSE(second->ActiveSelf());

    SceneProbe* rootProbe = ProbeOn(root);
    ASSERT_NE(rootProbe, nullptr);
    EXPECT_EQ(rootProbe->guid, "level-root-probe");
    EXPECT_EQ(rootProbe->count, 7);
    // The root's values are read before those of its descendants, yet its references already reach
    // their objects and components.
    EXPECT_EQ(rootProbe->target.Get(), second);
    EXPECT_EQ(rootProbe->peer.Get(), ProbeOn(first));
    ASSERT_EQ(rootProbe->peers.size(), 3u);
    EXPECT_EQ(rootProbe->peers[0].Get(), ProbeOn(first)); // {"object": 2}: its first component
    EXPECT_EQ(rootProbe->peers[1].Get(), rootProbe);
    // An empty reference keeps its place in the list, so the size stays 3.
    EXPECT_EQ(rootProbe->peers[2].Get(), nullptr);
}

TEST_F(SceneFileTest, ComponentsComeToLifeAfterTheWholeFileInPriorityOrder)
{
    ASSERT_TRUE(Loader().LoadScene("Level").IsLoaded());
    const std::vector<std::string> expected = {
        "read root", "read first", "read sleeping",               // every value first
        "create early",                                           // priority -1
        "create root", "enable root", "create first", "enable first" // then creation order
    };
    // The whole list is compared, so a "create" step of the sleeping probe would fail here too.
    EXPECT_EQ(Journal(), expected);
    // The inactive object's component waits until its object is activated.
    SceneObject* second = const_cast<SceneObject*>(Named(world, "Second Child"));
    EXPECT_FALSE(ProbeOn(second)->IsCreated());
    // The component is created within this call, with no frame run in between.
    second->SetActive(true);
    EXPECT_TRUE(ProbeOn(second)->IsCreated());
}

TEST_F(SceneFileTest, RefusedSceneFileIsLoggedAndLeavesNothing)
{
    const int before = Loader().SceneCount();
    EXPECT_FALSE(Loader().LoadScene("BadValue").IsValid());
    // BadValue fails on a value, so its error gives a path into the document. Broken, below, is
    // reported by line instead.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "scenes/BadValue.json: /objects/1/components/0/fields/count: expected an integer"));
    EXPECT_EQ(Loader().SceneCount(), before);
    EXPECT_FALSE(Loader().GetSceneByName("BadValue").IsValid());
    EXPECT_TRUE(world.Objects().empty());

    EXPECT_FALSE(Loader().LoadScene("Broken").IsValid());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "scenes/Broken.json: line 1"));
}

// A class table made by hand whose factory makes nothing: the file is refused
// where it names the class, whether it is checked or built.
TEST_F(SceneFileTest, ClassWhoseFactoryMakesNothingIsRefused)
{
    // Static because the module handed to the registry holds a pointer to it. With Component as
    // its base it counts as a component class, so the refusal comes from its factory returning
    // null.
    static const TypeInfo hollow = [] {
        TypeInfo t;
        t.name = t.fullName = "Hollow";
        t.base = &Component::StaticType();
        t.factory = []() -> Object* { return nullptr; };
        return t;
    }();
    TypeModule module;
    module.name = "HollowTest";
    module.types = {&hollow};
    TypeRegistry::Get().AddModule(std::move(module));

    SceneFileError error;
    auto doc = SceneDocument::Parse(
        R"({"objects": [{"id": 1, "components": [{"class": "SceneProbe"}]},
                        {"id": 2, "parent": 1, "components": [{"class": "Hollow", "fields": {}}]}]})",
        "scenes/Case.json", SceneDocument::Kind::Scene, error);
    ASSERT_NE(doc, nullptr) << error.Message();

    // Check needs no world and must give the same message as Build below.
    EXPECT_FALSE(SceneBuilder::Check(*doc, {}, error));
    EXPECT_EQ(error.Message(), "scenes/Case.json: /objects/1/components/0/class: \"Hollow\" is abstract and cannot be placed");

    std::vector<SceneObject*> roots;
    // Cleared so that the message compared below can only come from Build.
    error = {};
    {
        World::ActivationBatch batch(world);
        EXPECT_FALSE(SceneBuilder::Build(*doc, world, {}, roots, error));
    }
    EXPECT_EQ(error.Message(), "scenes/Case.json: /objects/1/components/0/class: \"Hollow\" is abstract and cannot be placed");
    EXPECT_TRUE(roots.empty());
    EXPECT_TRUE(world.Objects().empty());

    // The registry is shared by the whole process, so the test ends by adding a module of the same
    // name that lists no types.
    TypeModule none;
    none.name = "HollowTest";
    TypeRegistry::Get().AddModule(std::move(none));
}
