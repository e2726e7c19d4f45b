// One content folder, named once, is where every kind of content is read from.

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "support/SceneProbes.h"
#include "engine/core/Resources.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/BuildSceneList.h"
#include "engine/scene/SceneTemplate.h"

using namespace engine;

namespace {

// Gives each test an empty content folder of its own under the system's temporary directory, on
// top of the base fixture's setup. Nothing reads from it until the test passes it to
// UseContentFolder.
class ContentFolder : public SceneFileTest {
protected:
    void SetUp() override
    {
        SceneFileTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's folder.
        // Ids are used again in time, so whatever an earlier run left there is removed first.
        folder = std::filesystem::temp_directory_path() / ("miner-content-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
    }
    void TearDown() override
    {
        SceneFileTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    void Write(const std::string& rel, const std::string& text)
    {
        // An ofstream does not create directories, so the parents are made first. The temporary
        // stream closes at the end of its statement, so the text is in the file when Write
        // returns.
        const auto p = folder / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::filesystem::path folder;
};

} // namespace

TEST_F(ContentFolder, ScenesBuildListTemplatesAndAssetsAllComeFromIt)
{
    Write("scenes/build.json", R"({"scenes": [{"name": "Only", "path": "scenes/Only.json"}]})");
    Write("scenes/Only.json", R"({"objects": [{"id": 1, "name": "Here"}]})");
    Write("templates/Bit.json", R"({"objects": [{"id": 1, "name": "Bit"}]})");
    Write("resources/Probes/Mine.json", R"({"class": "ProbeAsset", "fields": {"gem": {"template": "templates/Bit.json"}}})");

    AssetPaths::UseContentFolder(folder);

    const BuildSceneList& build = BuildSceneList::Current();
    ASSERT_EQ(build.Scenes().size(), 1u) << "the list of the folder, not the one read before";
    EXPECT_EQ(build.IndexOf("Only"), 0);
    SceneFileError error;
    auto doc = SceneDocument::ReadFile("scenes/Only.json", SceneDocument::Kind::Scene, error);
    ASSERT_NE(doc, nullptr) << error.Message();
    EXPECT_EQ(doc->Objects().front().name, "Here");
    std::string why;
    const SceneTemplate* bit = SceneTemplate::Load("templates/Bit.json", why);
    ASSERT_NE(bit, nullptr) << why;
    auto* mine = Resources::Load<ProbeAsset>("Probes/Mine");
    ASSERT_NE(mine, nullptr);
    // The asset's reference to the template must give the same object as the direct load above,
    // not a second copy.
    EXPECT_EQ(mine->gem.asset, bit);
    // What the fixture's folder holds is not seen any more.
    EXPECT_EQ(SceneTemplate::Load("templates/Gem.json", why), nullptr);
    EXPECT_EQ(Resources::Load<ProbeAsset>("Probes/WithTemplate"), nullptr);
}
