/*
 * Loads materials through Resources and checks their values, their warnings and the errors for
 * broken files, then checks setters on a material built in code. The fixture points the resource
 * root at the test data for one test and back at the game's resources afterwards. The log sink
 * lives as long as the fixture, so it sees what each load reports.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

class MaterialAssets : public testing::Test {
protected:
    void SetUp() override { Resources::SetRoot(std::filesystem::path(MINER_TEST_DATA_DIR) / "engine/render/resources"); }
    // The root is shared by the whole process. Without this step, the test that loads the game's
    // materials could look in the test data instead.
    void TearDown() override { Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources"); }

    MemoryLogSink log;
};

} // namespace

TEST_F(MaterialAssets, ReadsEveryKindOfPropertyFromItsFile)
{
    auto* material = Resources::Load<Material>("Materials/Rock");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->Shader(), "Lit");
    EXPECT_FLOAT_EQ(material->GetFloat("_Smoothness"), 0.25f);
    EXPECT_EQ(material->GetInt("_Layers"), 3);
    EXPECT_EQ(material->GetColor("_BaseColor"), Color(0.2f, 0.4f, 0.6f, 1));
    // The alpha, 128 of 255, is about 0.502, so this colour is compared with a tolerance and not
    // exactly.
    EXPECT_TRUE(Near(material->GetColor("_EmissionColor"), Color(1, 0, 0, 128.0f / 255.0f)));
    EXPECT_EQ(material->GetVector("_Tiling"), Vec4(2, 2, 0, 0));
    // The getter's result has to be narrowed to reach the image path. The cast gives null for
    // another kind of texture, which the next line turns into a clean stop.
    auto* texture = dynamic_cast<Texture2D*>(material->GetTexture("_BaseMap"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->image, "textures/rock.png");
    // Ids made by the material match the ones callers make.
    EXPECT_TRUE(material->HasColor(ShaderProperty::PropertyToId("_BaseColor")));
    EXPECT_FALSE(material->HasFloat("_BaseColor"));
    EXPECT_FALSE(material->HasProperty("_Missing"));
    EXPECT_EQ(material->GetColor("_Missing"), Color::Clear());
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST_F(MaterialAssets, NamesListedTwiceOrNotAtAllAreReportedAndTheFirstOneWins)
{
    auto* material = Resources::Load<Material>("Materials/Twice");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetColor("_BaseColor"), Color(1, 0, 0, 1));
    EXPECT_EQ(log.Count(LogLevel::Warning, "colour property '_BaseColor' is listed twice"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "colour property 2 has no name"), 1);
}

struct BrokenCase {
    const char* path;
    // The path of the bad value inside the file, with list entries counted from 0:
    // "/fields/floats/0/value" is the value of the first float.
    const char* where;
    const char* what;
};

// MaterialAssets already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class BrokenMaterial : public MaterialAssets, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenMaterial, IsRefusedWithThePlaceAndTheFault)
{
    const BrokenCase& c = GetParam();
    // The untyped load hands its error back in the result, so the test reads it there and not from
    // the log.
    const AssetLoad load = Resources::Load(c.path);
    EXPECT_FALSE(load);
    EXPECT_NE(load.error.find(c.where), std::string::npos) << load.error;
    EXPECT_NE(load.error.find(c.what), std::string::npos) << load.error;
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenMaterial,
                         testing::Values(BrokenCase{"Broken/WrongValue", "/fields/floats/0/value", "expected a number"},
                                         BrokenCase{"Broken/NotATexture", "/fields/textures/0/value",
                                                    "is a Material, not a Texture"}));

TEST(Material, SettingAMissingPropertyAddsItAndSettingAgainReplacesIt)
{
    Material material;
    material.SetColor("_BaseColor", Color(1, 0, 0));
    material.SetColor("_BaseColor", Color(0, 1, 0));
    material.SetInt("_Count", 2);
    ASSERT_EQ(material.Colors().size(), 1u);
    EXPECT_EQ(material.Colors()[0].name, "_BaseColor");
    EXPECT_EQ(material.GetColor("_BaseColor"), Color(0, 1, 0));
    // The integer is readable as a float too: one SetInt of 2 answers both getters.
    EXPECT_EQ(material.GetFloat("_Count"), 2.0f);
    EXPECT_EQ(material.GetInt("_Count"), 2);
}

TEST(Material, TheGameMaterialsLoadCleanly)
{
    MemoryLogSink log;
    const auto materials = Resources::LoadAll<Material>("Materials/");
    // An empty list would let the loop below pass without checking a single material.
    EXPECT_FALSE(materials.empty());
    for (const Material* m : materials)
        EXPECT_FALSE(m->Shader().empty()) << m->Path();
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}
