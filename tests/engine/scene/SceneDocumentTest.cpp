/*
 * Feeds scene and template JSON to SceneDocument and checks what comes back. A table of bad texts
 * runs through one parameterised test, which parses a text under a made-up file name and compares
 * the file, the JSON pointer and part of the explanation left in the SceneFileError. The other two
 * tests go through ReadFile: one looks at the object order, parent links and id lookup of a good
 * file, the other at paths that are refused before they can leave the content folder.
 */
#include <gtest/gtest.h>

#include "support/SceneProbes.h"
#include "engine/scene/SceneDocument.h"

using namespace engine;

namespace {

struct RefusedFile {
    // Doubles as the suffix of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* label;
    const char* text;
    SceneDocument::Kind kind;
    // The empty pointer means the whole document. It appears both when the text is not JSON at all
    // and when the top-level value itself is at fault.
    const char* where; // JSON pointer the error must name
    const char* what;  // part of the explanation
};

// GoogleTest finds this operator by argument-dependent lookup when it prints a parameter. Without
// it a failing case would be shown as the raw bytes of five members, mostly addresses.
std::ostream& operator<<(std::ostream& os, const RefusedFile& c) { return os << c.label; }

// SceneFileTest is already a fixture, so the parameter is added through WithParamInterface.
// TestWithParam would bring in a second testing::Test base.
class SceneDocumentRefuses : public SceneFileTest, public testing::WithParamInterface<RefusedFile> {};

constexpr auto SCENE = SceneDocument::Kind::Scene;
constexpr auto TEMPLATE = SceneDocument::Kind::Template;

} // namespace

TEST_P(SceneDocumentRefuses, NamingFilePlaceAndReason)
{
    const RefusedFile& c = GetParam();
    SceneFileError error;
    EXPECT_EQ(SceneDocument::Parse(c.text, "scenes/Case.json", c.kind, error), nullptr);
    EXPECT_EQ(error.file, "scenes/Case.json");
    // The place is compared exactly, while the explanation below is only searched for a fragment,
    // so its wording can grow without touching the table.
    EXPECT_EQ(error.where, c.where);
    EXPECT_NE(error.what.find(c.what), std::string::npos) << error.what;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the message begins with the file name.
    EXPECT_EQ(error.Message().rfind("scenes/Case.json: ", 0), 0u) << error.Message();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneDocumentRefuses,
    testing::Values(
        RefusedFile{"BadJson", "{ \"objects\": [ { \"id\": 1 ]", SCENE, "", "line 1"},
        RefusedFile{"NotAnObject", "[]", SCENE, "", "expected an object"},
        RefusedFile{"NoObjects", "{}", SCENE, "", "\"objects\""},
        RefusedFile{"UnknownTopMember", R"({"objects": [], "objcts": []})", SCENE, "/objcts", "unknown member"},
        RefusedFile{"UnknownFormat", R"({"format": 2, "objects": []})", SCENE, "/format", "format 2"},
        RefusedFile{"FormatBeyondInt64", R"({"format": 18446744073709551615, "objects": []})", SCENE, "/format",
                    "format 18446744073709551615 is not known"},
        RefusedFile{"IdBeyondInt64", R"({"objects": [{"id": 9223372036854775808}]})", SCENE, "/objects/0/id",
                    "the id 9223372036854775808 is outside the range of an id"},
        RefusedFile{"ParentBeyondInt64", R"({"objects": [{"id": -1}, {"id": 2, "parent": 18446744073709551615}]})",
                    SCENE, "/objects/1/parent", "outside the range of an id"},
        RefusedFile{"MissingId", R"({"objects": [{"name": "A"}]})", SCENE, "/objects/0", "\"id\""},
        RefusedFile{"DuplicateId",
                    R"({"objects": [{"id": 1}, {"id": 2, "components": [{"id": 1, "class": "SceneProbe"}]}]})", SCENE,
                    "/objects/1/components/0/id", "already used at /objects/0"},
        RefusedFile{"ParentLater", R"({"objects": [{"id": 1, "parent": 2}, {"id": 2}]})", SCENE, "/objects/0/parent",
                    "comes before its children"},
        RefusedFile{"ParentIsComponent",
                    R"({"objects": [{"id": 1, "components": [{"id": 5, "class": "SceneProbe"}]}, {"id": 2, "parent": 5}]})",
                    SCENE, "/objects/1/parent", "not another object"},
        RefusedFile{"LayerOutOfRange", R"({"objects": [{"id": 1, "layer": 32}]})", SCENE, "/objects/0/layer",
                    "between 0 and 31"},
        RefusedFile{"LayerHuge", R"({"objects": [{"id": 1, "layer": 1e20}]})", SCENE, "/objects/0/layer",
                    "outside the range"},
        RefusedFile{"LayerBeyondInt", R"({"objects": [{"id": 1, "layer": 9223372036854775807}]})", SCENE,
                    "/objects/0/layer", "outside the range"},
        RefusedFile{"NumberBeyondDouble", "{\"objects\": [{\"id\": 1,\n \"position\": [1e400, 0, 0]}]}", SCENE, "",
                    "line 2, column 15: not valid JSON (number overflow parsing '1e400')"},
        RefusedFile{"PositionInfinite", R"({"objects": [{"id": 1, "position": [0, -1e39, 0]}]})", SCENE,
                    "/objects/0/position/1", "beyond the range of a float"},
        RefusedFile{"PositionNotVector", R"({"objects": [{"id": 1, "position": [1, "2", 3]}]})", SCENE,
                    "/objects/0/position/1", "expected a number"},
        RefusedFile{"ActiveNotBool", R"({"objects": [{"id": 1, "active": 1}]})", SCENE, "/objects/0/active",
                    "true or false"},
        RefusedFile{"UnknownClass", R"({"objects": [{"id": 1, "components": [{"class": "SceneProbee"}]}]})", SCENE,
                    "/objects/0/components/0/class", "unknown class \"SceneProbee\""},
        RefusedFile{"NotComponentClass", R"({"objects": [{"id": 1, "components": [{"class": "ProbeAsset"}]}]})", SCENE,
                    "/objects/0/components/0/class", "not a component class"},
        RefusedFile{"BaseComponentClass", R"({"objects": [{"id": 1, "components": [{"class": "Component"}]}]})", SCENE,
                    "/objects/0/components/0/class", "\"Component\" is abstract"},
        RefusedFile{"AbstractClass", R"({"objects": [{"id": 1, "components": [{"class": "AbstractProbe"}]}]})", SCENE,
                    "/objects/0/components/0/class", "abstract"},
        RefusedFile{"FieldsNotObject",
                    R"({"objects": [{"id": 1, "components": [{"class": "SceneProbe", "fields": [1]}]}]})", SCENE,
                    "/objects/0/components/0/fields", "object of fields"},
        RefusedFile{"TemplateTwoRoots", R"({"objects": [{"id": 1}, {"id": 2}]})", TEMPLATE, "/objects",
                    "exactly one root"}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.label); });

TEST_F(SceneFileTest, DocumentKeepsFileOrderHierarchyAndDefaults)
{
    SceneFileError error;
    auto doc = SceneDocument::ReadFile("scenes/Level.json", SceneDocument::Kind::Scene, error);
    ASSERT_NE(doc, nullptr) << error.Message();
    const auto& objects = doc->Objects();
    // Fatal on purpose: the checks below index up to objects[3] and would read past the end of a
    // shorter list.
    ASSERT_EQ(objects.size(), 4u);
    // A parent is an index into Objects(), not a file id, and -1 marks a root. Here object 3 hangs
    // under object 1, which hangs under object 0. Since a parent must come before its children in
    // the file, the index is smaller than the child's own.
    EXPECT_EQ(objects[0].parent, -1);
    EXPECT_EQ(objects[1].parent, 0);
    EXPECT_EQ(objects[3].parent, 1);
    EXPECT_EQ(objects[3].tag, "Untagged");
    EXPECT_TRUE(objects[3].active);
    EXPECT_EQ(objects[3].scale, Vec3::One());

    // Objects and components share one id space, which is why the DuplicateId row is refused, and
    // a lookup may therefore end at a component. Id 20 resolves to component 0 of the object at
    // index 1; both numbers are positions, not ids.
    const SceneDocument::IdTarget* component = doc->FindId(20);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->object, 1);
    EXPECT_EQ(component->component, 0);
    EXPECT_EQ(doc->FindId(99), nullptr);
}

TEST_F(SceneFileTest, DocumentPathsStayInsideTheContentFolder)
{
    // The second path goes down one folder and up two, so it ends outside although it starts
    // inside. The backslash form is refused too, even where the system would accept it as a
    // separator.
    for (const char* path : {"../scenes/Level.json", "scenes/../../x.json", "/etc/passwd", "scenes\\Level.json", ""}) {
        SceneFileError error;
        EXPECT_EQ(SceneDocument::ReadFile(path, SceneDocument::Kind::Scene, error), nullptr) << path;
        EXPECT_NE(error.what.find("content folder"), std::string::npos) << path << ": " << error.what;
    }
}
