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
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiSprites.h"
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
    std::string WriteSprite(const std::string& name, uint8_t value = 200, int size = 8)
    {
        PixelImage img;
        img.width = size;
        img.height = size;
        img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, value);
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
    EXPECT_EQ(log.Count(LogLevel::Error, "hidden-icon.png"), 0);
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
    EXPECT_EQ(log.Count(LogLevel::Error, "template-icon.png"), 0);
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

// A name content will give an image in play is prepared quietly: a file
// there is looked up now (showing it later, file gone or not, reads
// nothing); a name with no file is reported only by the image that shows it.
TEST_F(UiPreload, APreparedSpriteIsLookedUpOnlyWhenItsFileIsThere)
{
    const std::string there = WriteSprite("prepared-there.png");
    const std::string missing = "sprites/prepared-missing.png";
    UiSprites::Get().Prepare(there);
    UiSprites::Get().Prepare(missing);
    EXPECT_EQ(log.Count(LogLevel::Error, "prepared-"), 0);
    std::filesystem::remove(dir / there);

    EXPECT_GE(UiSprites::Get().Find(there).texture, 1);
    EXPECT_EQ(UiSprites::Get().Find(missing).texture, 0) << "a plain rectangle";
    EXPECT_EQ(log.Count(LogLevel::Error, "prepared-there.png"), 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "prepared-missing.png"), 1);
}

// Looking a sprite up reads its header; its pixels are decoded when its
// texture is first read (drawn). A file gone or changed in size by then is
// drawn white at the size the layout used, and said so.
TEST_F(UiPreload, ASpritesPixelsAreDecodedWhenFirstDrawn)
{
    struct Case {
        const char* name;
        int changeTo; // -1: removed; otherwise rewritten with this value (at `size`)
        int size;
        uint8_t expected;
        bool warned;
    };
    const Case cases[] = {
        {"kept.png", 0, 0, 200, false},
        {"repainted.png", 90, 8, 90, false}, // decoded late: the file as it is then
        {"removed.png", -1, 0, 255, true},
        {"resized.png", 90, 16, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sprite = WriteSprite(std::string("decode-") + c.name);
        const SpriteInfo info = UiSprites::Get().Find(sprite);
        ASSERT_GE(info.texture, 1);
        EXPECT_EQ(info.pixelSize, (Vec2{8, 8}));
        if (c.changeTo < 0)
            std::filesystem::remove(dir / sprite);
        else if (c.changeTo > 0)
            WriteSprite(std::string("decode-") + c.name, static_cast<uint8_t>(c.changeTo), c.size);
        const SpriteTexture* t = UiSprites::Get().Texture(info.texture);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 8);
        EXPECT_EQ(t->height, 8);
        ASSERT_EQ(t->rgba.size(), 8u * 8u * 4u);
        EXPECT_EQ(t->rgba[0], c.expected);
        EXPECT_EQ(t->rgba.back(), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Error, sprite), c.warned ? 1 : 0);
        EXPECT_EQ(UiSprites::Get().Texture(info.texture), t) << "decoded once";
    }
}

// A glyph prepared for a hidden label takes its place in the atlas but is
// not drawn, nor the page sent again, until a layout asks for it; then its
// field is on the page.
TEST(GlyphPreparing, APreparedGlyphIsDrawnOnlyOnceShown)
{
    Font& font = Font::Get();
    if (!font.Available())
        GTEST_SKIP() << "no DejaVu fonts here";
    UiAtlas& atlas = UiAtlas::Get();
    const uint32_t psi = 0x3A8; // Ψ, asked for nowhere else
    const Glyph* g = font.Prepare(FontStyle::Bold, psi);
    ASSERT_TRUE(g && g->rect.w > 0);
    const auto ink = [&] {
        const uint8_t* pixels = atlas.Pixels(g->rect.page);
        int n = 0;
        for (int y = 0; y < g->rect.h; ++y)
            for (int x = 0; x < g->rect.w; ++x)
                n += pixels[(static_cast<size_t>(g->rect.y + y) * UiAtlas::SIZE + g->rect.x + x) * 4 + 3] > 127;
        return n;
    };
    EXPECT_EQ(ink(), 0);
    const uint64_t revision = atlas.Revision(g->rect.page);
    EXPECT_EQ(font.Prepare(FontStyle::Bold, psi), g);
    EXPECT_EQ(ink(), 0);
    EXPECT_EQ(atlas.Revision(g->rect.page), revision) << "nothing new to send";

    TextLabel label;
    label.bold = true;
    label.text = "\xCE\xA8";
    ASSERT_EQ(label.Layout(200, 100).size(), 1u);
    EXPECT_GT(atlas.Revision(g->rect.page), revision);
    EXPECT_GT(ink(), 20);
    EXPECT_EQ(font.GetGlyph(FontStyle::Bold, psi), g) << "the same place";
}
