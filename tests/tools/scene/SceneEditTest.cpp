/*
 * Opens scenes through SceneEdit, runs named commands on objects given by path, and judges the
 * scene text that is written back. The fixture builds a small content folder anew for each test,
 * points the engine at it and seeds the random generator, so the results can be compared exactly.
 * Content folder, loaded assets, random state and the one world are shared by the whole process:
 * an edit has to be released before the next one is opened, and tests clean up after themselves.
 * The last test does without the fixture and runs the commands shown in the README on the real
 * gameplay scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "SceneEdit.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneTemplate.h"
#include "game/economy/StackingPoint.h"
#include "game/mining/MineManager.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A small content folder: the miner's stack point with a damped element
// template, a mine zone with a mineral to lay, and components without guids.
class SceneEditTest : public testing::Test {
protected:
    // The files must be in place and the content folder set before a test calls Open, which takes
    // a path relative to that folder.
    void SetUp() override
    {
        root = fs::path(MINER_TEST_WORK_DIR) / "scene-edit";
        // Tests overwrite scenes/Edit.json, so each starts from an empty folder.
        fs::remove_all(root);
        Write("templates/Damped.json",
              R"({"objects": [{"id": 1, "name": "Damped", "components": [{"class": "DampedTransform"}]}]})");
        // Template and mineral refer to each other: the crystal's Gem names Minerals/Rock, and
        // Rock names this template as its gem.
        Write("templates/Crystal.json",
              R"({"objects": [{"id": 1, "name": "Crystal", "components": [{"class": "Gem",
                  "fields": {"mineral": {"asset": "Minerals/Rock"}}}]}]})");
        // Equal minCount and maxCount take chance out of the number of crystals; it is 3 whatever
        // the seed.
        Write("resources/Minerals/Rock.json",
              R"({"class": "Mineral", "fields": {"gem": {"template": "templates/Crystal.json"},
                  "minCount": 3, "maxCount": 3, "offsetX": 1, "offsetZ": 1, "offsetY": 0.5}})");
        // Components 70 and 80 have ids because other fields refer to them. MineManager and the
        // Twin's GameManager share "kept-guid" and Stacking has none, which gives the guid test
        // one clash and one gap to settle.
        Write("scenes/Edit.json", R"({"format": 1, "objects": [
            {"id": 7, "name": "Miner", "components": [
              {"id": 70, "class": "Stacking", "fields": {"stackingPoint": {"object": 8}, "stackingPointSc": {"component": 80},
                                                        "offsetZ": 0.5}}]},
            {"id": 8, "name": "Stack Point", "parent": 7, "components": [
              {"id": 80, "class": "StackingPoint", "fields": {"stacking": {"component": 70}, "holderParent": {"object": 8},
                "rigParent": {"object": 9}, "dampedElement": {"template": "templates/Damped.json"},
                "holderCount": 7, "dampPosition": 0.25, "holderOffset": 0.5}}]},
            {"id": 9, "name": "Rig", "parent": 7},
            {"id": 20, "name": "Mine", "components": [
              {"class": "MineManager", "fields": {"guid": "kept-guid", "minerals": [{"asset": "Minerals/Rock"}],
                                                   "spawnPos": {"object": 21}}},
              {"class": "BoxCollider", "fields": {"isTrigger": true}}]},
            {"id": 21, "name": "Field", "parent": 20, "position": [2, 0, 0]},
            {"id": 30, "name": "Twin", "components": [{"class": "GameManager", "fields": {"guid": "kept-guid"}}]}
        ]})");
        engine::AssetPaths::UseContentFolder(root);
        engine::SceneTemplate::InstallResolver();
        // Laying gems depends on the random state, so each test begins from the same seed.
        engine::Random::InitState(1);
    }

    // An edit is a local of the test body, so its world is gone by the time this runs. Assets
    // loaded from the small folder are dropped so that they do not reach tests that use the real
    // content.
    void TearDown() override
    {
        engine::Resources::UnloadAll();
        engine::SceneTemplate::UnloadAll();
        engine::AssetPaths::UseContentFolder(MINER_ASSETS_DIR);
    }

    void Write(const std::string& file, const std::string& text)
    {
        // An ofstream does not create missing folders.
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    }

    // On failure this records the error and returns null, so callers still have to assert before
    // they use the result.
    std::unique_ptr<SceneEdit> Open()
    {
        std::string error;
        auto edit = SceneEdit::Open("scenes/Edit.json", error);
        EXPECT_NE(edit, nullptr) << error;
        return edit;
    }

    // Turns each problem met while writing into a test failure, so a test that compares the text
    // need not look at the problems itself.
    static std::string Text(SceneEdit& edit)
    {
        std::vector<engine::SceneFileError> problems;
        const std::string text = edit.Write(problems);
        for (const auto& p : problems)
            ADD_FAILURE() << p.Message();
        return text;
    }

    // Returns a copy of the first object with this name, or a JSON null if there is none. Where
    // several share a name, such as "Damped", later ones are not seen.
    static json Find(const json& doc, const std::string& name)
    {
        for (const json& o : doc["objects"])
            if (o.value("name", "") == name)
                return o;
        return nullptr;
    }

    fs::path root;
};

} // namespace

TEST_F(SceneEditTest, StackCommandsBuildTheHolderChainAndItIsWrittenBack)
{
    auto edit = Open();
    ASSERT_TRUE(edit);
    std::string error;
    // All three commands run on the same edit, so each works on the world the one before it has
    // left.
    for (const char* command : {"SpawnHolders", "SpawnRigElements", "SetDampSettings"})
        ASSERT_TRUE(edit->Run("Miner/Stack Point", command, error)) << error;
    const json doc = json::parse(Text(*edit));

    const json point = Find(doc, "Stack Point");
    const json& fields = point["components"][0]["fields"];
    // One entry for each of the 7 holders that holderCount asks for.
    ASSERT_EQ(fields["holders"].size(), 7u);
    // Holders come in columns of five: six damped elements link 0-1-2-3-4 and 5-6.
    ASSERT_EQ(fields["dampedTransforms"].size(), 5u);
    const json holder6 = Find(doc, "Holder 6");
    // Object 8 is the point's holderParent, which is the point itself.
    EXPECT_EQ(holder6["parent"], 8);
    EXPECT_EQ(holder6["position"], json::parse("[0, 1, -1]")) << "the second column starts a row further back";
    const json damped = Find(doc, "Damped");
    EXPECT_EQ(damped["parent"], 9) << "damped elements are made under the rig";
    // The template sets no dampPosition; 0.25 is the value in the stacking point's own fields.
    EXPECT_EQ(damped["components"][0]["fields"]["dampPosition"], 0.25);

    // The written file reads back into the same chain, and writing it again changes nothing.
    const fs::path file = root / "scenes/Edit.json";
    std::ofstream(file) << doc.dump(2);
    edit.reset(); // an edit holds a world, and there is one world at a time
    auto again = Open();
    ASSERT_TRUE(again);
    // The pointer belongs to the world held by `again`, so it is valid only as long as that edit.
    auto* sp = again->Find("Miner/Stack Point")->GetComponent<StackingPoint>();
    ASSERT_EQ(sp->holders.size(), 7u);
    // The list must come back in its order, not just with its length.
    EXPECT_EQ(sp->holders[6]->Name(), "Holder 6");
    EXPECT_EQ(sp->dampedTransforms.size(), 5u);
    // Compared as parsed JSON, so layout and key order in the text do not count.
    EXPECT_EQ(json::parse(Text(*again)), doc);

    // RemoveHolders takes the chain away again.
    ASSERT_TRUE(again->Run("Miner/Stack Point", "RemoveHolders", error)) << error;
    // RemoveHolders has to take the damped elements under the rig with it, not only the holders.
    const json removed = json::parse(Text(*again));
    EXPECT_TRUE(Find(removed, "Holder 0").is_null());
    EXPECT_TRUE(Find(removed, "Damped").is_null());
}

TEST_F(SceneEditTest, TheLayoutGeneratorLaysItsRowsIntoTheFile)
{
    auto edit = Open();
    ASSERT_TRUE(edit);
    std::string error;
    ASSERT_TRUE(edit->Run("Mine", "SpawnGems", error)) << error;
    const json doc = json::parse(Text(*edit));
    int crystals = 0;
    for (const json& o : doc["objects"])
        if (o.value("name", "") == "Crystal") {
            ++crystals;
            // Object 21 is what the zone's spawnPos refers to.
            EXPECT_EQ(o["parent"], 21) << "laid under the spawn point";
        }
    EXPECT_EQ(crystals, 3);
    const json mine = Find(doc, "Mine");
    EXPECT_EQ(mine["components"][0]["fields"]["gems"].size(), 3u) << "the zone lists what it laid";
}

TEST_F(SceneEditTest, GuidsAreGivenOnceUniqueAndTheSameOnEveryRun)
{
    std::vector<std::string> firstNotes, secondNotes;
    std::string firstText;
    // Both runs open the same file, because the result is kept in memory and not saved. The edit
    // ends with each pass, which frees the world for the next.
    for (int run = 0; run < 2; ++run) {
        auto edit = Open();
        ASSERT_TRUE(edit);
        auto notes = edit->AssignGuids();
        (run == 0 ? firstNotes : secondNotes) = notes;
        const std::string text = Text(*edit);
        if (run == 0)
            firstText = text;
        else
            EXPECT_EQ(text, firstText) << "a second run from the same file gives the same guids";
    }
    const json doc = json::parse(firstText);
    std::set<std::string> guids;
    int placed = 0;
    for (const json& o : doc["objects"])
        for (const json& c : o.value("components", json::array()))
            if (c.contains("fields") && c["fields"].contains("guid")) {
                ++placed;
                guids.insert(c["fields"]["guid"]);
            }
    EXPECT_EQ(placed, 3) << "Stacking, MineManager and GameManager carry guids; StackingPoint has none";
    EXPECT_EQ(guids.size(), 3u) << "no two share one";
    EXPECT_EQ(Find(doc, "Mine")["components"][0]["fields"]["guid"], "kept-guid") << "the first holder keeps it";
    EXPECT_NE(Find(doc, "Twin")["components"][0]["fields"]["guid"], "kept-guid");
    // Two changes are expected: the guid Stacking lacked and the one the Twin had to give up. The
    // second note is the one about the clash.
    ASSERT_EQ(firstNotes.size(), 2u);
    EXPECT_NE(firstNotes[1].find("guid kept-guid is taken"), std::string::npos) << firstNotes[1];

    // A file whose guids are all set and unique is left alone.
    std::ofstream(root / "scenes/Edit.json") << firstText;
    // Opens the file with the guids just assigned; an empty list of notes means that nothing was
    // changed.
    auto settled = Open();
    ASSERT_TRUE(settled);
    EXPECT_TRUE(settled->AssignGuids().empty());
}

TEST_F(SceneEditTest, DeleteChildrenLeavesTheTreeAndRefusalsSayWhat)
{
    auto edit = Open();
    ASSERT_TRUE(edit);
    std::string error;
    // Despite its name, the command also strips the object it is run on: Miner loses its
    // components along with everything below it.
    ASSERT_TRUE(edit->Run("Miner", "Delete Children", error)) << error;
    const json doc = json::parse(Text(*edit));
    for (const char* name : {"Miner", "Stack Point", "Rig"}) {
        const json o = Find(doc, name);
        ASSERT_FALSE(o.is_null()) << name;
        // The key itself must be gone, not just left as an empty list.
        EXPECT_FALSE(o.contains("components")) << name;
    }
    EXPECT_TRUE(Find(doc, "Mine").contains("components")) << "other trees keep theirs";

    // One case for each way to be refused: a path that leads nowhere, a command that no component
    // of the object has, and a command that needs a component the object lacks.
    const struct {
        const char* object;
        const char* command;
        const char* message;
    } refusals[] = {
        {"Nowhere", "SpawnHolders", "no object at \"Nowhere\""},
        {"Mine", "SpawnHolders", "no component of \"Mine\" has a command \"SpawnHolders\" (components: MineManager, BoxCollider)"},
        {"Mine", "Clear Unused Data", "has no UnifiedRenderer"},
    };
    for (const auto& r : refusals) {
        EXPECT_FALSE(edit->Run(r.object, r.command, error));
        EXPECT_NE(error.find(r.message), std::string::npos) << error;
        // A result of 0 from rfind with start 0 means that the message begins with the scene's
        // file name.
        EXPECT_EQ(error.rfind("scenes/Edit.json: ", 0), 0u) << error;
    }
    EXPECT_EQ(SceneEdit::Open("scenes/Missing.json", error), nullptr);
    EXPECT_NE(error.find("scenes/Missing.json"), std::string::npos) << error;
}

TEST_F(SceneEditTest, ALayoutClearedAndLaidAgainGivesTheSameFile)
{
    std::string error;
    auto edit = Open();
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->Run("Mine", "SpawnGems", error)) << error;
    // Kept as raw text, since the second layout has to match it byte for byte.
    const std::string laid = Text(*edit);
    // Releases the first world before the same scene is opened again.
    edit.reset();
    std::ofstream(root / "scenes/Edit.json") << laid;

    // "Delete Children" strips components and keeps the objects, so laying
    // again after it would add a second field of empty objects; the objects
    // themselves must go, and the zone's list entries with them.
    auto again = Open();
    ASSERT_TRUE(again);
    // Field is the zone's spawn point, so its children are exactly the crystals laid by SpawnGems.
    ASSERT_TRUE(again->Run("Mine/Field", "Delete Child Objects", error)) << error;
    const json cleared = json::parse(Text(*again));
    EXPECT_TRUE(Find(cleared, "Crystal").is_null());
    EXPECT_FALSE(Find(cleared, "Field").is_null()) << "the spawn point itself stays";
    EXPECT_FALSE(Find(cleared, "Mine")["components"][0]["fields"].contains("gems")) << "no entries left behind";
    // The first layout has used up random numbers. Going back to the seed from SetUp makes the
    // second one draw the same values, without which the texts could differ.
    engine::Random::InitState(1);
    ASSERT_TRUE(again->Run("Mine", "SpawnGems", error)) << error;
    EXPECT_EQ(Text(*again), laid);
}

// The README's layout command, run on the committed gameplay scene, writes
// that scene again byte for byte: the content is what the generator makes,
// and the command can be run again without piling a second mine on the first.
TEST(SceneEditAssets, TheReadmeLayoutCommandReproducesTheGameplayScene)
{
    std::ifstream readme(fs::path(MINER_TEST_DATA_DIR) / "../README.md");
    ASSERT_TRUE(readme);
    std::string line, command;
    bool in = false;
    // Starts at the line that begins with the command and goes on while lines end in a backslash,
    // which is removed. The first line without one is the last.
    while (std::getline(readme, line)) {
        if (!in && line.rfind("build/tools/scenetool scenes/Gameplay.json", 0) == 0)
            in = true;
        if (!in)
            continue;
        const bool more = !line.empty() && line.back() == '\\';
        // The space added after each line keeps words on neighbouring lines apart, and it ensures
        // that the search for the end of an unquoted word finds one.
        command += (more ? line.substr(0, line.size() - 1) : line) + " ";
        if (!more)
            break;
    }
    ASSERT_FALSE(command.empty()) << "the README shows the layout command";
    // Words, a double-quoted one as one word.
    std::vector<std::string> words;
    // Each branch moves i on by itself. For example, --run Mine "Delete Child Objects" gives three
    // words, the last without its quotes.
    for (size_t i = 0; i < command.size();) {
        if (command[i] == ' ') {
            ++i;
            continue;
        }
        if (command[i] == '"') {
            const size_t end = command.find('"', i + 1);
            words.push_back(command.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            const size_t end = command.find(' ', i);
            words.push_back(command.substr(i, end - i));
            i = end;
        }
    }
    std::vector<std::pair<std::string, std::string>> runs;
    // Words 0 and 1 are the program and the scene. After that each step takes three words, --run,
    // object and command: i += 2 here and ++i in the loop header.
    for (size_t i = 2; i < words.size(); ++i) {
        ASSERT_EQ(words[i], "--run") << "only --run steps are expected in " << command;
        // Keeps words[i + 2] within bounds when the last step is incomplete.
        ASSERT_LT(i + 2, words.size());
        runs.emplace_back(words[i + 1], words[i + 2]);
        i += 2;
    }
    ASSERT_FALSE(runs.empty());

    // There is no fixture here, so the test sets the engine up itself and clears it again below.
    engine::AssetPaths::UseContentFolder(MINER_ASSETS_DIR);
    engine::SceneTemplate::InstallResolver();
    // The result is compared byte for byte, so the generator has to start from a fixed seed.
    engine::Random::InitState(1);
    std::string error;
    auto edit = SceneEdit::Open("scenes/Gameplay.json", error);
    ASSERT_TRUE(edit) << error;
    for (const auto& [object, name] : runs)
        ASSERT_TRUE(edit->Run(object, name, error)) << error;
    // Comes after the commands, so that components they have just laid are given guids too.
    edit->AssignGuids();
    std::vector<engine::SceneFileError> problems;
    const std::string text = edit->Write(problems);
    for (const auto& p : problems)
        ADD_FAILURE() << p.Message();
    // The edit and its world go first, before the assets and templates its objects were made from
    // are unloaded.
    edit.reset();
    engine::Resources::UnloadAll();
    engine::SceneTemplate::UnloadAll();

    // Binary mode prevents any translation of line ends, which would spoil the comparison of
    // sizes.
    std::ifstream committed(fs::path(MINER_ASSETS_DIR) / "scenes/Gameplay.json", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(committed)), std::istreambuf_iterator<char>());
    ASSERT_EQ(text.size(), expected.size()) << "the scene is not what the layout command makes";
    // A plain comparison inside EXPECT_TRUE, because EXPECT_EQ would print both scenes in full on
    // a mismatch.
    EXPECT_TRUE(text == expected) << "the scene is not what the layout command makes";
}
