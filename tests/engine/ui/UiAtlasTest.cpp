#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/platform/GraphicsContext.h"
#include "engine/scene/AssetPaths.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiSprites.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// Takes up the rest of the atlas's last page, so the next allocation opens a new one.
int FillLastPage()
{
    UiAtlas& atlas = UiAtlas::Get();
    const int last = atlas.PageCount() - 1;
    AtlasRect r;
    while (atlas.Allocate(60, 60, r) && r.page == last) {
    }
    return r.page; // the page just opened
}

} // namespace

// A glyph asked for once a page is full goes on a new page, and what the
// first page held stays where it was.
TEST(UiAtlas, GlyphsGoOnANewPageWhenThePageIsFull)
{
    Font& font = Font::Get();
    if (!font.Available())
        GTEST_SKIP() << "no DejaVu fonts here";
    const Glyph before = *font.GetGlyph(FontStyle::Regular, 'A');
    const int page = FillLastPage();
    ASSERT_GT(page, 0);
    const Glyph* zhe = font.GetGlyph(FontStyle::Regular, 0x416); // Ж, asked for nowhere else
    ASSERT_TRUE(zhe && zhe->rect.w > 0);
    EXPECT_EQ(zhe->rect.page, page);
    // Its distance field is on that page.
    const UiAtlas& atlas = UiAtlas::Get();
    int ink = 0;
    for (int y = 0; y < zhe->rect.h; ++y)
        for (int x = 0; x < zhe->rect.w; ++x)
            ink += atlas.Pixels(page)[(static_cast<size_t>(zhe->rect.y + y) * UiAtlas::SIZE + zhe->rect.x + x) * 4 + 3] >
                   127;
    EXPECT_GT(ink, 20);
    const Glyph* again = font.GetGlyph(FontStyle::Regular, 'A');
    EXPECT_EQ(again->rect.page, before.rect.page);
    EXPECT_EQ(again->rect.x, before.rect.x);
    EXPECT_EQ(again->rect.y, before.rect.y);

    // A label with glyphs of both pages draws each from its own page.
    TextLabel label;
    label.text = "A\xD0\x96";
    const auto& quads = label.Layout(400, 100);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, UiAtlas::TextureOf(before.rect.page));
    EXPECT_EQ(quads[1].texture, UiAtlas::TextureOf(page));
    EXPECT_EQ(UiAtlas::PageOf(quads[1].texture), page);
}

TEST(UiAtlas, TextureNumbersKeepPagesApartFromFileSprites)
{
    EXPECT_EQ(UiAtlas::PageOf(UiAtlas::TextureOf(0)), 0);
    EXPECT_EQ(UiAtlas::PageOf(UiAtlas::TextureOf(3)), 3);
    EXPECT_EQ(UiAtlas::PageOf(1), -1); // the first file sprite
    EXPECT_EQ(UiAtlas::PageOf(-UiAtlas::MAX_PAGES), -1);
}

// The nine-slice border file beside a sprite image.
struct BorderCase {
    const char* text;
    bool ok;
    Vec4 border;
    const char* errorPart;
};
class SpriteBorder : public testing::TestWithParam<BorderCase> {};

TEST_P(SpriteBorder, IsReadOrRefusedWithItsFault)
{
    const BorderCase& c = GetParam();
    Vec4 border{9, 9, 9, 9};
    std::string error;
    EXPECT_EQ(UiSprites::ParseBorder(c.text, 64, 32, border, error), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(border, c.border) << c.text;
    } else {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(border, (Vec4{9, 9, 9, 9})) << "left as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SpriteBorder, testing::Values(
    BorderCase{R"({"border": [24, 10, 20, 12]})", true, {24, 10, 20, 12}, ""},
    BorderCase{R"({"border": [32, 16, 32, 16]})", true, {32, 16, 32, 16}, ""}, // exactly the image
    BorderCase{R"({"border": [24.5, 0, 0, 0]})", true, {24.5f, 0, 0, 0}, ""},
    BorderCase{R"({"border": [24, 10, 20]})", false, {}, "four numbers"},
    BorderCase{R"({"borders": [1, 1, 1, 1]})", false, {}, "four numbers"},
    BorderCase{R"([1, 1, 1, 1])", false, {}, "four numbers"},
    BorderCase{R"({"border": [1, -1, 1, 1]})", false, {}, "entry 1"},
    BorderCase{R"({"border": [1, 1, "2", 1]})", false, {}, "entry 2"},
    BorderCase{R"({"border": [40, 1, 40, 1]})", false, {}, "larger than the 64 x 32 image"},
    BorderCase{R"({"border": [1, 20, 1, 20]})", false, {}, "larger than"},
    // Beyond a float's range, or an int's: refused as too large, never converted.
    BorderCase{R"({"border": [1e300, 0, 0, 0]})", false, {}, "the border (1e+300, 0, 0, 0) is larger than"},
    BorderCase{R"({"border": [0, 1e10, 0, 0]})", false, {}, "the border (0, 1e+10, 0, 0) is larger than"},
    BorderCase{R"({"border": [1, 1, 1, 1])", false, {}, "not valid JSON"}));

// A sprite file takes its border from the file beside it; a sliced image of
// it keeps the border's size at any size. No file, or a bad one: no border.
class FileSpriteBorder : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("miner-ui-sprites-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "sprites");
        previous = AssetPaths::Root();
        AssetPaths::SetRoot(dir);
    }
    void TearDown() override
    {
        AssetPaths::SetRoot(previous);
        std::filesystem::remove_all(dir);
        UiFixture::TearDown();
    }
    void Write(const std::string& name, const char* border)
    {
        PixelImage img;
        img.width = 40;
        img.height = 20;
        img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 255);
        ASSERT_TRUE(WritePng((dir / "sprites" / (name + ".png")).string(), img));
        if (border)
            std::ofstream(dir / "sprites" / (name + ".json")) << border;
    }
    std::filesystem::path dir, previous;
};

TEST_F(FileSpriteBorder, SlicedImageKeepsTheFilesBorder)
{
    Write("edge-good", R"({"border": [8, 4, 12, 6]})");
    Write("edge-none", nullptr);
    Write("edge-bad", R"({"border": [30, 4, 30, 6]})");
    EXPECT_EQ(UiSprites::Get().Find("sprites/edge-good.png").border, (Vec4{8, 4, 12, 6}));
    EXPECT_EQ(UiSprites::Get().Find("sprites/edge-none.png").border, Vec4{});
    EXPECT_EQ(UiSprites::Get().Find("sprites/edge-bad.png").border, Vec4{});

    // Drawn sliced at 300 x 100 canvas units on a 360-wide screen (half scale):
    // the columns are cut at the border's width whatever the size.
    SceneObject* o = Centered("Panel", nullptr, {0, 0}, {300, 100});
    auto* image = o->AddComponent<Image>();
    image->sprite = "sprites/edge-good.png";
    image->type = ImageType::Sliced;
    Ui().Layout();
    const UiMesh& mesh = Ui().Mesh();
    ASSERT_EQ(mesh.QuadCount(), 9u);
    const float left = mesh.vertices[0].x;
    EXPECT_NEAR(mesh.vertices[4].x - left, 8 * 0.5f, 1e-3f);                 // the left column
    EXPECT_NEAR(mesh.vertices[8 + 2].x - mesh.vertices[8].x, 12 * 0.5f, 1e-3f); // the right column
    EXPECT_NEAR(mesh.vertices[8 + 2].x - left, 300 * 0.5f, 1e-3f);
}
