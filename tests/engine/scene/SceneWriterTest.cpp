/*
 * Builds scenes from JSON, writes them back and compares the results. The fixture turns text into
 * a live scene and a scene into text, and Describe gives a second view of a scene that does not
 * depend on the writer, so a mistake made alike in reading and writing the text can still show.
 * The tests cover the round trip, leaving out defaults, keeping ids, references that lead out of
 * the scene, and writing a subtree as a template.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/SceneProbes.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/scene/SceneWriter.h"

using namespace engine;

namespace {

class SceneWriterTest : public SceneFileTest {
protected:
    // Builds `text` into a scene of its own, without bringing it to life.
    Scene* Build(const std::string& text, const char* name, std::shared_ptr<const SceneDocument>* keep = nullptr)
    {
        SceneFileError error;
        auto doc = SceneDocument::Parse(text, std::string("scenes/") + name + ".json", SceneDocument::Kind::Scene,
                                        error);
        EXPECT_NE(doc, nullptr) << error.Message();
        if (!doc)
            return nullptr;
        Scene* scene = world.CreateScene(name);
        // The writer takes the file name in its problem reports from this path, as the test with
        // scenes A and B checks.
        scene->SetPath(std::string("scenes/") + name + ".json");
        std::vector<SceneObject*> roots;
        // Must be declared before Build runs. It holds activation back until the function is left,
        // when the references between all components are already set.
        World::ActivationBatch batch(world); // its components come to life on return
        EXPECT_TRUE(SceneBuilder::Build(*doc, world, {scene}, roots, error)) << error.Message();
        // Hands the parsed document to the caller, who needs it to match file ids with the built
        // objects through IdsFromBuild.
        if (keep)
            *keep = doc;
        return scene;
    }

    // For scenes that should write cleanly: a reported problem fails the test. A test that expects
    // problems calls SceneWriter::Write directly. Without ids the writer numbers the objects
    // afresh.
    std::string Write(const Scene& scene, const SceneIds& ids = {})
    {
        std::vector<SceneFileError> problems;
        SceneWriteOptions options;
        options.ids = ids;
        const std::string text = SceneWriter::Write(scene, options, problems);
        for (const auto& p : problems)
            ADD_FAILURE() << p.Message();
        return text;
    }

    // Depth first, parent before children, roots in scene order. Describe relies on this order for
    // its place names, so two scenes compare equal only if their trees have the same shape and
    // sibling order.
    static std::vector<const SceneObject*> Objects(const Scene& scene)
    {
        std::vector<const SceneObject*> out;
        // A std::function because the lambda has to call itself by name.
        std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
            out.push_back(&o);
            for (const Transform* c : o.GetTransform().Children())
                walk(c->GetObject());
        };
        for (const SceneObject* r : scene.RootObjects())
            walk(*r);
        return out;
    }
};

// Every object's placement, flags and probe values, with references as
// places in the walk, so two scenes compare without the writer's help.
std::string Describe(const std::vector<const SceneObject*>& objects)
{
    // Turns a pointer into a place that means the same in both scenes: "o2" is the third object of
    // the walk and "c1.0" the first component of the second object. Addresses would differ between
    // two equal scenes.
    auto place = [&](const Object* target) -> std::string {
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i] == target)
                return "o" + std::to_string(i);
            const auto& cs = objects[i]->Components();
            for (size_t k = 0; k < cs.size(); ++k)
                if (cs[k].get() == target)
                    return "c" + std::to_string(i) + "." + std::to_string(k);
        }
        return target ? "outside" : "null";
    };
    std::ostringstream s;
    for (const SceneObject* o : objects) {
        const Transform& t = o->GetTransform();
        const Vec3 p = t.LocalPosition(), sc = t.LocalScale();
        const Quat q = t.LocalRotation();
        // The stream prints six significant digits, so this comparison forgives tiny float
        // differences. Exactness is checked on the written text instead.
        s << o->Name() << " tag=" << o->Tag() << " layer=" << o->Layer() << " active=" << o->ActiveSelf()
          << " parent=" << place(t.Parent() ? &t.Parent()->GetObject() : nullptr) << " p=" << p.x << "," << p.y
          << "," << p.z << " q=" << q.x << "," << q.y << "," << q.z << "," << q.w << " s=" << sc.x << "," << sc.y
          << "," << sc.z << "\n";
        for (const auto& c : o->Components()) {
            s << "  " << c->Type().name;
            if (const auto* probe = dynamic_cast<const SceneProbe*>(c.get())) {
                s << " guid=" << probe->guid << " count=" << probe->count << " label=" << probe->label
                  << " target=" << place(probe->target.Get()) << " peer=" << place(probe->peer.Get()) << " peers=";
                for (const auto& r : probe->peers)
                    s << place(r.Get()) << ";";
                s << " spawn=" << (probe->spawn.asset ? probe->spawn.asset->Path() : "none")
                  << " asset=" << (probe->asset ? probe->asset->Path() : "none");
            }
            s << "\n";
        }
    }
    return s.str();
}

// A file that cannot be opened gives an empty string, which then fails in Build as invalid JSON.
std::string ReadData(const char* file)
{
    std::ifstream in(SceneDataDir() / file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(SceneWriterTest, ReadWriteReadGivesTheSameSceneAndTheSameText)
{
    const std::string original = ReadData("scenes/Level.json");
    Scene* first = Build(original, "First");
    ASSERT_NE(first, nullptr);
    // The first written text is compared with the second one further down, not with the file,
    // whose layout and spelled-out defaults may differ from the writer's.
    const std::string written = Write(*first);
    Scene* second = Build(written, "Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Describe(Objects(*first)), Describe(Objects(*second))) << written;
    // Written again, the text does not move: a tool run changes only what it changed.
    EXPECT_EQ(Write(*second), written);
}

TEST_F(SceneWriterTest, WritesOnlyWhatDiffersFromTheDefaultsAndExactFloats)
{
    Scene* scene = Build(R"({"objects": [
        {"id": 5, "name": "Turned", "rotation": [10, 20, 30], "position": [0.1, 0.2, 0.3],
         "components": [{"class": "SceneProbe", "fields": {"label": "x", "count": 0,
                          "asset": {"asset": "Probes/WithTemplate"}, "spawn": {"template": "templates/Gem.json"}}}]},
        {"id": 6}]})",
                         "Defaults");
    ASSERT_NE(scene, nullptr);
    const std::string text = Write(*scene);
    const auto doc = nlohmann::json::parse(text);
    const auto& turned = doc["objects"][0];
    // Compared as JSON values, so the order of the fields does not matter.
    EXPECT_EQ(turned["components"][0]["fields"],
              nlohmann::json::parse(R"({"label": "x", "spawn": {"template": "templates/Gem.json"},
                                        "asset": {"asset": "Probes/WithTemplate"}})"))
        << "count 0 is the default and is left out";
    // A position is stored as floats. 0.1f widened to double is about 0.100000001, which would not
    // equal the parsed 0.1, so the writer has to print the shortest number that reads back as the
    // same float.
    EXPECT_EQ(turned["position"], nlohmann::json::parse("[0.1, 0.2, 0.3]"));
    // The file said 6, but no ids were passed to Write, so numbering starts again from 1. The
    // component on the first object is not referred to and uses up no number, which leaves 2 for
    // this object.
    EXPECT_EQ(doc["objects"][1], nlohmann::json::parse(R"({"id": 2})")) << "an object of defaults is its id alone";

    Scene* again = Build(text, "Again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Describe(Objects(*scene)), Describe(Objects(*again)));
}

TEST_F(SceneWriterTest, KeepsTheFileIdsAndGivesNewObjectsFreshOnes)
{
    std::shared_ptr<const SceneDocument> doc;
    Scene* scene = Build(ReadData("scenes/Level.json"), "Ids", &doc);
    ASSERT_NE(scene, nullptr);
    // Must be taken while the scene still matches its document, before anything is added below.
    const SceneIds ids = SceneWriter::IdsFromBuild(*doc, *scene);
    // An object made after the read, referred to from a kept one.
    SceneObject* added = world.CreateObject("Added", scene);
    SceneProbe* addedProbe = nullptr;
    {
        World::ActivationBatch batch(world);
        addedProbe = added->AddComponent<SceneProbe>();
    }
    SceneObject* root = scene->RootObjects().front();
    // The file already gives this list three entries, so the new reference becomes index 3, the
    // one checked below.
    root->GetComponent<SceneProbe>()->peers.push_back(addedProbe);

    const auto out = nlohmann::json::parse(Write(*scene, ids));
    // The highest id kept from the file is 20, so the new root gets 21 and its probe 22.
    std::vector<int64_t> objectIds;
    for (const auto& o : out["objects"])
        objectIds.push_back(o["id"]);
    // Walk order: Root, First Child, Grandchild, Second Child, then the new root.
    EXPECT_EQ(objectIds, (std::vector<int64_t>{1, 2, 4, 3, 21}));
    EXPECT_EQ(out["objects"][0]["components"][0]["id"], 10);
    EXPECT_EQ(out["objects"][0]["components"][0]["fields"]["peer"], nlohmann::json::parse(R"({"component": 20})"));
    EXPECT_EQ(out["objects"][0]["components"][0]["fields"]["peers"][3], nlohmann::json::parse(R"({"component": 22})"))
        << "a component something refers to gets an id above every kept one";
    EXPECT_FALSE(out["objects"][0]["components"][1].contains("id")) << "an unreferenced component needs none";
}

TEST_F(SceneWriterTest, AReferenceOutOfTheSceneIsReportedAndWrittenAsNull)
{
    // Both scenes use id 1. If the writer simply looked up an id for the target, the reference to
    // Elsewhere would quietly turn into one to A itself.
    Scene* a = Build(R"({"objects": [{"id": 1, "name": "A", "components": [{"class": "SceneProbe"}]}]})", "A");
    Scene* b = Build(R"({"objects": [{"id": 1, "name": "Elsewhere"}]})", "B");
    ASSERT_TRUE(a && b) << "one of the two scenes did not build";
    a->RootObjects().front()->GetComponent<SceneProbe>()->target = b->RootObjects().front();
    std::vector<SceneFileError> problems;
    // Called directly, since the fixture's Write would count the expected problem as a failure.
    const auto out = nlohmann::json::parse(SceneWriter::Write(*a, {}, problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, "scenes/A.json");
    // The place is a pointer into the written file, in the same form the reader uses for its
    // errors.
    EXPECT_EQ(problems[0].where, "/objects/0/components/0/fields/target");
    EXPECT_NE(problems[0].what.find("\"Elsewhere\""), std::string::npos) << problems[0].what;
    // Null is the default, so nothing of the reference is left in the file.
    EXPECT_FALSE(out["objects"][0]["components"][0].contains("fields")) << out.dump();
}

TEST_F(SceneWriterTest, ATreeIsWrittenAsATemplateWithoutGuids)
{
    Scene* scene = Build(ReadData("scenes/Level.json"), "Tree");
    ASSERT_NE(scene, nullptr);
    const SceneObject* root = scene->RootObjects().front();
    std::vector<SceneFileError> problems;
    SceneWriteOptions options;
    options.dropGuids = true;
    // Writes the first child and what is below it, here the grandchild, which makes the two
    // objects counted further down.
    const std::string text = SceneWriter::WriteTree(root->GetTransform().Child(0).GetObject(), options, problems);
    EXPECT_TRUE(problems.empty());
    SceneFileError error;
    // Parsing as a Template also checks that there is exactly one root, which the Scene kind would
    // not demand.
    auto doc = SceneDocument::Parse(text, "templates/Tree.json", SceneDocument::Kind::Template, error);
    ASSERT_NE(doc, nullptr) << error.Message() << "\n" << text;
    EXPECT_EQ(doc->Objects().size(), 2u);
    EXPECT_EQ(doc->Objects()[0].parent, -1) << "the subtree's root has no parent in its file";
    EXPECT_EQ(text.find("guid"), std::string::npos);
}
