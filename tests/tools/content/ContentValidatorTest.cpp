/*
 * Runs ValidateContent over the folder named by MINER_ASSETS_DIR, which must give no problems, and
 * over a copy damaged in many ways at once, whose report must name each listed fault. The fixture
 * makes the copy in the work directory and edits its JSON by a read, change and write cycle, so
 * the source folder stays as it was. All damage has to be done before the single validation call,
 * because the checks search one string joined from its messages. Most checks look for a fragment
 * of a message, and a few also demand that a file is named once or not at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ContentValidator.h"
#include "engine/core/Resources.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneTemplate.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each message ends in a newline, which lets a caller anchor a search to the start of a line.
std::string Messages(const std::vector<ContentProblem>& problems)
{
    std::string out;
    for (const auto& p : problems)
        out += p.Message() + "\n";
    return out;
}

class ContentValidatorTest : public testing::Test {
protected:
    // These are static calls on engine-wide state, so whatever a validation loads would outlast
    // the fixture. The content folder is set back as well, although no test here changes it
    // directly.
    void TearDown() override
    {
        engine::Resources::UnloadAll();
        engine::SceneTemplate::UnloadAll();
        engine::AssetPaths::UseContentFolder(MINER_ASSETS_DIR);
    }

    // A fresh copy of assets/ to break.
    fs::path Copy(const std::string& name)
    {
        const fs::path dir = fs::path(MINER_TEST_WORK_DIR) / name;
        // Leftovers of an earlier run have to go first: fs::copy without an overwrite option fails
        // on a file that already exists. Removing a path that is not there is no error.
        fs::remove_all(dir);
        // Only the parent is made here; fs::copy creates the directory itself.
        fs::create_directories(dir.parent_path());
        fs::copy(MINER_ASSETS_DIR, dir, fs::copy_options::recursive);
        return dir;
    }

    // A missing or malformed file makes json::parse throw, which ends the test as a failure.
    static json Read(const fs::path& file)
    {
        std::ifstream in(file);
        return json::parse(in);
    }
    // The temporary stream is closed at the end of the statement, so the next reader sees the
    // whole file.
    static void Write(const fs::path& file, const json& value) { std::ofstream(file) << value.dump(2); }
    static void Edit(const fs::path& file, const std::function<void(json&)>& change)
    {
        json doc = Read(file);
        change(doc);
        Write(file, doc);
    }
};

// The first object in `scene` carrying a component of `cls`, and that component.
std::pair<json*, json*> FindComponent(json& scene, const std::string& cls)
{
    // The returned pointers point into `scene`, so they hold only while its arrays are not grown
    // or reordered.
    for (json& o : scene["objects"])
        if (o.contains("components"))
            for (json& c : o["components"])
                if (c["class"] == cls)
                    return {&o, &c};
    return {nullptr, nullptr};
}

} // namespace

TEST_F(ContentValidatorTest, TheGamesContentIsSound)
{
    const auto problems = ValidateContent(MINER_ASSETS_DIR);
    EXPECT_TRUE(problems.empty()) << Messages(problems);
}

// One copy with every kind of fault at once: each is named with its file and place.
TEST_F(ContentValidatorTest, EachFaultOfABrokenCopyIsNamed)
{
    const fs::path dir = Copy("broken");
    const fs::path gameplay = dir / "scenes/Gameplay.json";
    // Leaves a configuration class with no asset at all.
    fs::remove(dir / "resources/Configurations/SoundManagerConfig.json");
    // Two files now hold the same configuration class; the expected message is filed under
    // SaveGameConfig.json, not under the copy.
    fs::copy_file(dir / "resources/Configurations/SaveGameConfig.json",
                  dir / "resources/Configurations/SaveGameConfig Copy.json");
    Edit(dir / "resources/Pickaxes/Iron.json", [](json& a) { a["fields"]["pickaxeRange"] = json::array({1.5}); });
    Edit(dir / "templates/Money.json", [](json& t) {
        auto& cs = t["objects"][0]["components"];
        // remove_if only moves the kept components forward, and erase cuts off the rest. The
        // object keeps its tag, so tag and components now disagree.
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const json& c) { return c["class"] == "Money"; }), cs.end());
    });
    // A divisible crystal whose fragments would not be crystals, with one
    // piece too few, one of them showing nothing.
    Edit(dir / "templates/Crystals/Emerald.json", [](json& t) {
        json& gem = t["objects"][0]["components"][0]["fields"];
        gem["fragment"]["template"] = "templates/Arrow.json";
        // Two pieces stand against a fragmentCount of 3, and the second, at index 1, is the one
        // reported as showing nothing.
        gem["visualParts"] = json::array({{{"object", 10}}, {{"object", 20}}});
    });
    Edit(dir / "resources/Sounds/Clips/cash.json", [](json& a) { a["fields"]["file"] = "sounds/kaching.ogg"; });
    // The 100 together with any of the 40s makes 140, more than the 128 pixels of the image.
    Edit(dir / "sprites/ui/panel.json", [](json& b) { b["border"] = json::array({100, 40, 40, 40}); });
    Edit(gameplay, [](json& scene) {
        json& objects = scene["objects"];
        // Two placed components with one guid, and one without.
        json copy;
        // Takes a copy by value, since the push_back calls below may move the array's elements.
        // With several matches the last one wins.
        for (const json& o : objects)
            if (o.contains("components") && o["components"][0]["class"] == "GameManager")
                copy = o;
        // A failure here returns from the lambda only; Edit still writes the document and the test
        // goes on.
        ASSERT_FALSE(copy.is_null());
        // Object and component get new ids, so the guid is the only thing the two managers share.
        copy["id"] = 9001;
        copy["name"] = "Second Manager";
        copy["components"][0]["id"] = 9002;
        objects.push_back(copy);
        json bare = {{"id", 9003}, {"name", "Bare"}, {"components", json::array({{{"class", "GameManager"}}})}};
        objects.push_back(bare);
        objects.push_back({{"id", 9005},
                           {"name", "Misnamed Meshes"},
                           {"components", json::array({{{"class", "MeshRenderer"}, {"fields", {{"mesh", "Cylindre"}}}}})}});
        // The model file exists but has no such node, unlike the next object, whose file is
        // absent.
        objects.push_back({{"id", 9006},
                           {"name", "Model Part"},
                           {"components", json::array({{{"class", "MeshRenderer"},
                                                        {"fields", {{"mesh", "models/Miner.gltf#Tail"}}}}})}});
        objects.push_back({{"id", 9007},
                           {"name", "Sound Model"},
                           {"components", json::array({{{"class", "MeshRenderer"},
                                                        {"fields", {{"mesh", "models/Gone.gltf#Head"}}}}})}});
        // A correct reference as a counterpart: it must not be reported, which is checked at the
        // end.
        objects.push_back({{"id", 9008},
                           {"name", "Good Model"},
                           {"components", json::array({{{"class", "MeshRenderer"},
                                                        {"fields", {{"mesh", "models/Miner.gltf#Head"}}}}})}});
        objects.push_back({{"id", 9004},
                           {"name", "Dangling"},
                           {"components", json::array({{{"class", "Activator"},
                                                        {"fields", {{"border", {{"object", 424242}}}}}}})}});
    });
    // Models, sounds and images that do not read as what they are: each named once.
    fs::resize_file(dir / "models/Boulder.bin", 10);
    // Cuts the glTF in the middle of its JSON text.
    fs::resize_file(dir / "models/Amethyst.gltf", 100);
    // (Not a cut Ogg file: the system's decoder leaks on one.)
    std::ofstream(dir / "sounds/cart.ogg", std::ios::trunc) << "not a sound";
    std::ofstream(dir / "sprites/ui/handle_iron.png", std::ios::trunc) << "not an image";
    // Reads the scene again after the edits. The shop checks apply only if it has an UpgradePub
    // component.
    json current = Read(gameplay);
    const bool hasShop = FindComponent(current, "UpgradePub").second != nullptr;
    if (hasShop) {
        Edit(gameplay, [](json& scene) {
            // Looked up afresh, because Edit parses its own document and pointers into `current`
            // would not reach it.
            json* pub = FindComponent(scene, "UpgradePub").second;
            auto& list = (*pub)["fields"]["pickaxes"];
            // The same pickaxes stay listed, so their order is the only thing wrong.
            std::swap(list[1], list[2]);
        });
    }

    // Validates once, after all the damage, so one fault must not hide another.
    const std::string found = Messages(ValidateContent(dir));
    // Fragments to be found anywhere in the report, in no set order. The scene entries leave out
    // the object index, which depends on the scene's length.
    const std::vector<std::string> expected = {
        "resources/Configurations/SoundManagerConfig.json: no asset of the configuration class SoundManagerConfig",
        "resources/Configurations/SaveGameConfig.json: /class: a second asset of the configuration class "
        "SaveGameConfig",
        "resources/Pickaxes/Iron.json: /fields/pickaxeRange: 1 entries; botMaxLevel",
        "templates/Money.json: /objects/0: \"Money Bundle\" is tagged \"Money\" but carries no Money component",
        "resources/Sounds/Clips/cash.json: /fields/file: names \"sounds/kaching.ogg\", which is not in the content",
        "scenes/Gameplay.json: /objects/",
        "/fields/guid: the guid \"",
        "a placed GameManager without a guid",
        "no object or component of this file has id 424242",
        "/fields/mesh: no mesh \"Cylindre\"",
        "/fields/mesh: \"models/Miner.gltf\" has no mesh or node named \"Tail\"",
        "/fields/mesh: the model file \"models/Gone.gltf\" is not in the content folder",
        "sprites/ui/panel.json: /border: the border (100, 40, 40, 40) is larger than the 128 x 128 image",
        "templates/Crystals/Emerald.json: /objects/0/components/0/fields/fragment: the fragment template "
        "\"templates/Arrow.json\" carries no Gem on its root object",
        "templates/Crystals/Emerald.json: /objects/0/components/0/fields/visualParts: 2 visible pieces for "
        "fragmentCount 3",
        "templates/Crystals/Emerald.json: /objects/0/components/0/fields/visualParts/1: the piece \"Idle Glow\" "
        "shows nothing",
    };
    // EXPECT rather than ASSERT, so one run lists all missing messages.
    for (const std::string& e : expected)
        EXPECT_NE(found.find(e), std::string::npos) << "missing: " << e << "\nfound:\n" << found;
    for (const char* e : {"\nmodels/Boulder.gltf: not a readable glTF file: ", "\nmodels/Amethyst.gltf: not a readable",
                          "\nsounds/cart.ogg: cannot be decoded", "\nsprites/ui/handle_iron.png: cannot read "}) {
        // The added newline lets a pattern starting with "\n" match the first line of the report
        // too.
        const std::string lines = "\n" + found;
        const size_t at = lines.find(e);
        EXPECT_NE(at, std::string::npos) << "missing: " << e << "\nfound:\n" << found;
        // Searching on from the first hit proves there is no second. If there was no first hit,
        // npos + 1 wraps to 0 and the search again finds nothing, so only the check above fails.
        EXPECT_EQ(lines.find(e, at + 1), std::string::npos) << "named twice: " << e << "\nfound:\n" << found;
    }
    EXPECT_EQ(found.find("Miner.gltf\" has no mesh or node named \"Head\""), std::string::npos) << found;
    EXPECT_EQ(found.find("Miner.gltf\" has no mesh or node named \"Head\""), std::string::npos) << found;
    if (hasShop) {
        EXPECT_NE(found.find("the pickaxes go in kind order"), std::string::npos) << found;
    }
}
