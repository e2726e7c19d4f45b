/*
 * Writes small JSON assets into a temporary folder, loads them through Resources and checks the
 * resulting objects, the error messages and the path limits. SetUp points the process-wide
 * Resources at that folder and registers the two test classes, which must happen before a load can
 * resolve their "class" names. Write() then creates the files, and the loader fills objects by the
 * field registrations below. The last test goes the other way, from object to JSON text and back.
 * TearDown restores the usual root for the tests that follow.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/DataAsset.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;

namespace {

enum class Grade : int32_t { Low = 0, High = 3 };

class Stone : public DataAsset {
    ENGINE_OBJECT(Stone)
public:
    int price = 0;
    float weight = 1;
    std::string label;
    Vec3 offset;
    Color tint;
    Grade grade = Grade::Low;
    std::vector<float> table;
    Stone* next = nullptr;
    // Set by OnValidate() alone, so a true value after a load shows that the hook ran.
    bool validated = false;
    void OnValidate() override { validated = true; }
};

class Gravel : public Stone {
    ENGINE_OBJECT(Gravel)
};

// Shared by the fixture and Write(): SetUp must assign it before a test writes anything.
std::filesystem::path root;

void Write(const std::string& rel, const std::string& text)
{
    const auto p = root / rel;
    // An ofstream does not create missing folders, so "Stones/deep/c.json" needs them made first.
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // test loads it.
    std::ofstream(p) << text;
}

} // namespace

template <>
struct engine::EnumInfo<Grade> {
    static constexpr EnumEntry entries[] = {{"Low", 0}, {"High", 3}};
};

ENGINE_DEFINE_TYPE(Stone, DataAsset)
{
    t.Field<&Stone::price>("price");
    t.Field<&Stone::weight>("weight");
    t.Field<&Stone::label>("label");
    t.Field<&Stone::offset>("offset");
    t.Field<&Stone::tint>("tint");
    t.Field<&Stone::grade>("grade");
    t.Field<&Stone::table>("table");
    t.Field<&Stone::next>("next");
    // The run-time flag keeps the field out of authored data: an asset that sets "validated" is
    // refused, as a case in the table below expects.
    t.Field<&Stone::validated>("validated").RunTime();
}
// Adds no fields of its own; a Gravel asset sets "grade" and "tint" through the ones inherited
// from Stone.
ENGINE_DEFINE_TYPE(Gravel, Stone) {}

class ResourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root = std::filesystem::temp_directory_path() / ("miner-res-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left behind.
        std::filesystem::remove_all(root);
        Resources::SetRoot(root);
        // SetUp runs before each test, so the module is registered again under the same name every
        // time.
        TypeModule m;
        m.name = "ResourcesTest";
        m.types = {&Stone::StaticType(), &Gravel::StaticType()};
        TypeRegistry::Get().AddModule(m);
    }
    void TearDown() override
    {
        // The root outlives the fixture, so it is pointed back before the temporary folder goes;
        // later tests would otherwise look in a deleted place.
        Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
        std::filesystem::remove_all(root);
    }
    MemoryLogSink log;
};

TEST_F(ResourcesTest, ReadsEveryValueKind)
{
    // The last two hex digits of the tint are its alpha: 80 is 128, which gives 128/255. The
    // reference to Opal is a path without the extension.
    Write("Stones/Ruby.json", R"({"class": "Stone", "fields": {
        "price": 12, "weight": 0.5, "label": "red", "offset": [1, 2, 3], "tint": "#FF000080",
        "grade": "High", "table": [1.5, 2], "next": {"asset": "Stones/Opal"}}})");
    // The other accepted spellings: an enum by its number, and a colour as an array of three
    // components.
    Write("Stones/Opal.json", R"({"class": "Gravel", "fields": {"grade": 3, "tint": [0, 1, 0]}})");
    auto* ruby = Resources::Load<Stone>("Stones/Ruby");
    ASSERT_NE(ruby, nullptr);
    EXPECT_EQ(ruby->Name(), "Ruby");
    EXPECT_EQ(ruby->Path(), "Stones/Ruby");
    EXPECT_EQ(ruby->price, 12);
    EXPECT_FLOAT_EQ(ruby->weight, 0.5f);
    EXPECT_EQ(ruby->label, "red");
    EXPECT_EQ(ruby->offset, (Vec3{1, 2, 3}));
    EXPECT_TRUE(Near(ruby->tint, Color{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(ruby->grade, Grade::High);
    EXPECT_EQ(ruby->table, (std::vector<float>{1.5f, 2.0f}));
    ASSERT_NE(ruby->next, nullptr);
    EXPECT_EQ(ruby->next->Type().name, "Gravel");
    EXPECT_TRUE(ruby->validated);
    // The path with its extension leads to the same object, so the pointers are equal and not just
    // the contents.
    EXPECT_EQ(Resources::Load<Stone>("Stones/Ruby.json"), ruby) << "loaded once";
}

TEST_F(ResourcesTest, LoadAllFindsSubclassesInPathOrder)
{
    // Written out of order, b before a, so that the expected order cannot come from the order of
    // creation.
    Write("Stones/b.json", R"({"class": "Gravel"})");
    Write("Stones/a.json", R"({"class": "Stone"})");
    Write("Stones/deep/c.json", R"({"class": "Stone"})");
    Write("Stones/broken.json", R"({"class": )");
    const auto all = Resources::LoadAll<Stone>("Stones/");
    // Four files lie under the folder; the broken one is skipped without failing the rest, and the
    // subfolder is searched too.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->Name(), "a");
    EXPECT_EQ(all[1]->Name(), "b");
    EXPECT_EQ(all[2]->Name(), "c");
    // The class asked for filters the result: only b.json is a Gravel. The folder may be given
    // with or without its trailing slash.
    EXPECT_EQ(Resources::LoadAll<Gravel>("Stones").size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "resources/Stones/broken.json: line 1")) << "refused files are logged";
    EXPECT_TRUE(Resources::LoadAll<Stone>("Nowhere").empty());
}

struct BadAsset {
    const char* text;
    const char* message; // what the error must say, after the file name
};

class RefusedAssets : public ResourcesTest, public testing::WithParamInterface<BadAsset> {};

TEST_P(RefusedAssets, NameTheFileThePlaceAndTheFault)
{
    Write("Bad/x.json", GetParam().text);
    AssetLoad load = Resources::Load("Bad/x");
    EXPECT_FALSE(load);
    // The prefix ties the expected message to the spot right after the file name; what follows it
    // may be longer, so cases can give just the start.
    EXPECT_NE(load.error.find(std::string("resources/Bad/x.json: ") + GetParam().message), std::string::npos)
        << load.error;
}

// Faults in the JSON itself are placed by line and column, the others by a path whose array
// indexes start at 0, so "/fields/table/1" is the second item. The number cases sit at different
// limits: 1e400 is too large for a double and fails in parsing, while 1e39 parses and fails at the
// field. -2147483649 and 2147483648.0 lie one step outside a 32-bit integer, and 3.5e38 just above
// the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedAssets,
    testing::Values(BadAsset{"{\"class\": \"Stone\",\n  \"fields\": {\"price\": }}", "line 2, column 23: not valid JSON (syntax error while parsing value"},
                    BadAsset{R"({"fields": {}})", "/class: expected the asset's class name"},
                    BadAsset{R"({"class": "Unheard"})", "/class: unknown class \"Unheard\""},
                    BadAsset{R"({"class": "Component"})", "/class: \"Component\" is not a data asset class"},
                    BadAsset{R"({"class": "Stone", "fields": {"cost": 1}})", "/fields/cost: \"cost\" is not a field of Stone"},
                    BadAsset{R"({"class": "Stone", "fields": {"price": "ten"}})", "/fields/price: expected an integer"},
                    BadAsset{R"({"class": "Stone", "fields": {"price": 1.5}})", "/fields/price: expected an integer"},
                    BadAsset{"{\"class\": \"Stone\",\n \"fields\": {\"price\": 1e400}}", "line 2, column 22: not valid JSON (number overflow parsing '1e400')"},
                    BadAsset{R"({"class": "Stone", "fields": {"price": 1e39}})", "/fields/price: the number 1e+39 is outside the range of the field"},
                    BadAsset{R"({"class": "Stone", "fields": {"price": 9223372036854775807}})", "/fields/price: the number 9223372036854775807 is outside"},
                    BadAsset{R"({"class": "Stone", "fields": {"price": -2147483649}})", "/fields/price: the number -2147483649 is outside"},
                    BadAsset{R"({"class": "Stone", "fields": {"price": 2147483648.0}})", "/fields/price: the number 2147483648.0 is outside"},
                    BadAsset{R"({"class": "Stone", "fields": {"weight": 1e39}})", "/fields/weight: the number 1e+39 is beyond the range of a float"},
                    BadAsset{R"({"class": "Stone", "fields": {"table": [1, -1e39]}})", "/fields/table/1: the number -1e+39 is beyond"},
                    BadAsset{R"({"class": "Stone", "fields": {"offset": [0, 3.5e38, 0]}})", "/fields/offset/1: the number 3.5e+38 is beyond"},
                    BadAsset{R"({"class": "Stone", "fields": {"grade": 1e20}})", "/fields/grade: the number 1e+20 is outside"},
                    BadAsset{R"({"class": "DataAsset"})", "/class: \"DataAsset\" is abstract"},
                    BadAsset{R"({"class": "Stone", "fields": {"table": [1, "x"]}})", "/fields/table/1: expected a number"},
                    BadAsset{R"({"class": "Stone", "fields": {"offset": [1, 2]}})", "/fields/offset: expected an array of 3"},
                    BadAsset{R"({"class": "Stone", "fields": {"grade": "Middle"}})", "/fields/grade: \"Middle\" is not a value"},
                    BadAsset{R"({"class": "Stone", "fields": {"validated": true}})", "/fields/validated: \"validated\" of Stone is not an authored field"},
                    BadAsset{R"({"class": "Stone", "fields": {"next": {"asset": "../../etc/passwd"}}})", "/fields/next: the asset could not be loaded: \"../../etc/passwd.json\" leaves the resource folder"},
                    BadAsset{R"({"class": "Stone", "extra": 1})", "/extra: unknown member"}));

TEST_F(ResourcesTest, PathsStayInsideTheResourceFolder)
{
    std::string error;
    EXPECT_TRUE(Resources::Resolve("/etc/passwd", error).empty());
    // Goes one folder down and two up, so it ends above the root although it starts inside. An
    // empty result means refused.
    EXPECT_TRUE(Resources::Resolve("a/../../b", error).empty());
    EXPECT_NE(error.find("leaves the resource folder"), std::string::npos);
    // Nothing was written in this test, so a path resolves even when no such file exists.
    EXPECT_FALSE(Resources::Resolve("Configurations/SaveGameConfig.json", error).empty());
}

// A value that is not finite (a run-time overflow) is never written as such:
// what is written reads back.
TEST_F(ResourcesTest, WrittenNumbersAreFiniteAndReadBack)
{
    Stone stone;
    stone.weight = std::numeric_limits<float>::infinity();
    // Covers each replacement: minus infinity becomes the lowest float, NaN becomes 0, and the
    // ordinary 2 stays as it is.
    stone.offset = {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 2};
    stone.table = {std::numeric_limits<float>::infinity()};
    nlohmann::json fields = nlohmann::json::object();
    for (const char* name : {"weight", "offset", "table"}) {
        const FieldInfo* f = Stone::StaticType().FindField(name);
        fields[name] = WriteValue(f->type, f->address(static_cast<Object*>(&stone)));
    }
    const std::string text = fields.dump();
    // The JSON library dumps infinity and NaN as null, so a null in the text would mean that one
    // slipped through.
    EXPECT_EQ(text.find("null"), std::string::npos) << text;

    Stone back;
    nlohmann::json reread;
    std::string parseError;
    ASSERT_TRUE(ParseJson(text, reread, parseError)) << parseError;
    FieldError error;
    ASSERT_TRUE(ReadFields(reread, back, FieldReadContext{}, "", error)) << error.where << ": " << error.what;
    // Compared exactly: the largest float must pass the reader's own range check and come back
    // unchanged.
    EXPECT_EQ(back.weight, std::numeric_limits<float>::max());
    EXPECT_EQ(back.offset, (Vec3{std::numeric_limits<float>::lowest(), 0, 2}));
    EXPECT_EQ(back.table, std::vector<float>{std::numeric_limits<float>::max()});
}
