#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiAtlas.h"
#include "support/UiPicture.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

const std::string REFERENCES = std::string(MINER_TEST_DATA_DIR) + "/engine/ui/reference";

class UiPictureTest : public UiFixture {
protected:
    // A flat backdrop over the whole canvas, so the picture is the UI's alone.
    void Backdrop(Color c)
    {
        SceneObject* back = Element("Backdrop", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        back->AddComponent<Image>()->color = c;
    }
    // Bold and coloured runs in one label, wrapped, with a drop shadow.
    void RunsLabel()
    {
        canvas->referenceResolution = {240, 120};
        Backdrop({0.93f, 0.95f, 1.0f, 1.0f});
        SceneObject* o = Element("Label", nullptr, {0, 0}, {1, 1}, {0, 0}, {-16, -16});
        auto* label = o->AddComponent<TextLabel>();
        label->text = "Sell <b>12</b> gems for <color=#E8334A><b>2k</b></color> <size=18>coins</size>";
        label->fontSize = 28;
        label->color = {0.15f, 0.15f, 0.2f, 1};
        auto* shadow = o->AddComponent<Shadow>();
        shadow->effectColor = {0, 0, 0, 0.25f};
        shadow->effectDistance = {2, -2};
    }
    void Compare(const char* name, int w, int h, bool gles = false)
    {
        const UiPictureResult r = CompareUiPicture(world, w, h, REFERENCES, name, 24, 0.01, gles);
        if (!r.drawn)
            GTEST_SKIP() << "no offscreen GL here";
        EXPECT_TRUE(r.failure.empty()) << r.failure;
    }
};

} // namespace

TEST_F(UiPictureTest, TextLabelWithBoldAndColouredRuns)
{
    RunsLabel();
    Compare("text_label_runs", 240, 120);
}

// The one shader source draws the same under OpenGL ES 3.0.
TEST_F(UiPictureTest, TextLabelUnderGles)
{
    RunsLabel();
    Compare("text_label_runs", 240, 120, true);
}

// A rounded nine-slice panel with a coloured header strip, stretched wide:
// the corners keep their round shape.
TEST_F(UiPictureTest, NineSlicePanel)
{
    canvas->referenceResolution = {200, 120};
    Backdrop({0.85f, 0.70f, 0.51f, 1.0f});
    SceneObject* panel = Element("Panel", nullptr, {0, 0}, {1, 1}, {0, 0}, {-20, -20});
    auto* body = panel->AddComponent<Image>();
    body->sprite = "UI/Rounded";
    body->type = ImageType::Sliced;
    body->color = Color::White();
    auto* shadow = panel->AddComponent<Shadow>();
    shadow->effectDistance = {0, -4};
    shadow->effectColor = {0, 0, 0, 0.3f};
    SceneObject* header = Element("Header", panel, {0, 1}, {1, 1}, {0, -14}, {-12, 28});
    auto* strip = header->AddComponent<Image>();
    strip->sprite = "UI/Rounded";
    strip->type = ImageType::Sliced;
    strip->borderScale = 0.5f;
    strip->color = {0.23f, 0.53f, 1.0f, 1.0f};
    Compare("nine_slice_panel", 200, 120);
}

// Glyphs from a second atlas page are drawn from that page.
TEST_F(UiPictureTest, TextFromANewAtlasPage)
{
    UiAtlas& atlas = UiAtlas::Get();
    const int last = atlas.PageCount() - 1;
    AtlasRect r;
    while (atlas.Allocate(60, 60, r) && r.page == last) {
    }
    ASSERT_GT(r.page, last);
    canvas->referenceResolution = {160, 80};
    Backdrop({0.93f, 0.95f, 1.0f, 1.0f});
    SceneObject* o = Element("Label", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* label = o->AddComponent<TextLabel>();
    label->text = "\xD0\xA4\xD0\xA9 <b>\xCE\xA9</b>"; // Ф Щ and a bold Ω: asked for nowhere else
    label->fontSize = 44;
    label->color = {0.15f, 0.15f, 0.2f, 1};
    Compare("text_second_atlas_page", 160, 80);
}
