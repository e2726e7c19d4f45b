#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/SceneObject.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// A panel, hidden, with an icon (a sprite file) and a label: what a UI scene
// keeps for later. Each test names its own sprite file, since sprites are
// kept for the process.
std::string PanelDocument(const std::string& sprite, const std::string& text, bool panelActive)
{
    return R"({"objects": [
        {"id": 1, "name": "Panel", "active": )" + std::string(panelActive ? "true" : "false") + R"(, "components": [
            {"class": "RectTransform", "fields": {"sizeDelta": [400, 300]}}]},
        {"id": 2, "name": "Icon", "parent": 1, "components": [
            {"class": "RectTransform", "fields": {"sizeDelta": [80, 80]}},
            {"class": "Image", "fields": {"sprite": ")" + sprite + R"("}}]},
        {"id": 3, "name": "Price", "parent": 1, "components": [
            {"class": "RectTransform", "fields": {"sizeDelta": [300, 60]}},
            {"class": "TextLabel", "fields": {"text": ")" + text + R"(", "bestFit": true, "fontSize": 40}}]}
    ]})";
}

class UiPreload : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("miner-ui-preload-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "sprites");
        std::filesystem::create_directories(dir / "templates");
        previous = AssetPaths::Root();
        AssetPaths::SetRoot(dir);
    }
    void TearDown() override
    {
        SceneTemplate::UnloadAll();
        AssetPaths::SetRoot(previous);
        std::filesystem::remove_all(dir);
        UiFixture::TearDown();
    }
    std::string WriteSprite(const std::string& name)
    {
        PixelImage img;
        img.width = 8;
        img.height = 8;
        img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 200);
        EXPECT_TRUE(WritePng((dir / "sprites" / name).string(), img));
        return "sprites/" + name;
    }
    // Builds the document under the canvas as a scene load does.
    SceneObject* BuildScene(const std::string& text)
    {
        SceneFileError error;
        auto doc = SceneDocument::Parse(text, "scenes/Panel.json", SceneDocument::Kind::Scene, error);
        EXPECT_NE(doc, nullptr) << error.Message();
        if (!doc)
            return nullptr;
        std::vector<SceneObject*> roots;
        SceneBuildOptions options;
        options.parent = &root->GetTransform();
        {
            World::ActivationBatch batch(world);
            EXPECT_TRUE(SceneBuilder::Build(*doc, world, options, roots, error)) << error.Message();
        }
        return roots.empty() ? nullptr : roots.front();
    }
    // The texture the icon's quad is drawn from after a layout (0 when none).
    int IconTexture(SceneObject* panel)
    {
        Ui().Layout();
        EXPECT_TRUE(panel->ActiveInHierarchy());
        for (const UiBatch& b : Ui().Mesh().batches)
            if (b.texture >= 1)
                return b.texture;
        return 0;
    }
    std::filesystem::path dir, previous;
};

} // namespace

// The sprite of an image under a hidden panel is read with the scene: the
// file can be gone by the time the panel is first shown, and the first
// showing still draws it, with nothing looked up (no warning of a missing file).
TEST_F(UiPreload, AHiddenImagesSpriteIsReadWithTheScene)
{
    const std::string sprite = WriteSprite("hidden-icon.png");
    SceneObject* panel = BuildScene(PanelDocument(sprite, "Ready", false));
    ASSERT_NE(panel, nullptr);
    std::filesystem::remove(dir / sprite);

    panel->SetActive(true);
    EXPECT_GE(IconTexture(panel), 1) << "the icon was drawn as a plain rectangle";
    EXPECT_EQ(log.Count(LogLevel::Warning, "hidden-icon.png"), 0);
}

// A template's images and labels are prepared when the template is loaded:
// the first copy, made after its sprite file is gone, still shows it, and
// laying out its text measures no new glyph.
TEST_F(UiPreload, ATemplatesSpritesAndGlyphsAreReadWhenItIsLoaded)
{
    const std::string sprite = WriteSprite("template-icon.png");
    std::ofstream(dir / "templates" / "Panel.json") << PanelDocument(sprite, "Ωμ Quartz", true);
    std::string error;
    const SceneTemplate* t = SceneTemplate::Load("templates/Panel.json", error);
    ASSERT_NE(t, nullptr) << error;
    std::filesystem::remove(dir / sprite);
    const size_t glyphs = Font::Get().GlyphCount();

    SceneObject* panel = t->Instantiate(root->GetTransform());
    ASSERT_NE(panel, nullptr);
    EXPECT_GE(IconTexture(panel), 1) << "the copy's icon was drawn as a plain rectangle";
    EXPECT_EQ(log.Count(LogLevel::Warning, "template-icon.png"), 0);
    EXPECT_EQ(Font::Get().GlyphCount(), glyphs) << "the copy's text measured glyphs in play";
}

// A label read in (shown or not) has its own text's glyphs and those that
// numbers are written with ready: showing it, then giving it counters and
// prices, with rich-text bold as the coin counter writes them, measures
// nothing new.
TEST_F(UiPreload, AHiddenLabelHasItsTextAndNumbersReady)
{
    SceneObject* panel = BuildScene(PanelDocument("", "Żółw Ξ", false));
    ASSERT_NE(panel, nullptr);
    TextLabel* label = panel->GetTransform().Find("Price")->GetObject().GetComponent<TextLabel>();
    ASSERT_NE(label, nullptr);
    const size_t glyphs = Font::Get().GlyphCount();

    panel->SetActive(true);
    for (const char* shown : {"Żółw Ξ", "1234567890$", "-0.5, 12:30 / 45%", "<b>981k</b>", "<b>12m</b>",
                              "<b>3b</b>", "<b>7t</b>", "1e+06$"}) {
        SCOPED_TRACE(shown);
        label->text = shown;
        Ui().Layout();
        EXPECT_EQ(Font::Get().GlyphCount(), glyphs);
    }

}
