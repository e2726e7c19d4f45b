#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {
Vec2 ScreenCenter(SceneObject* o)
{
    const Vec3 p = o->GetTransform().Position();
    return {p.x, p.y};
}

bool NearV(Vec2 a, Vec2 b, float eps = 1e-3f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps; }
} // namespace

struct ScaleCase {
    float screenW, screenH, match, scale;
};
class CanvasScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, FollowsTheMatchedSide)
{
    const auto [w, h, match, scale] = GetParam();
    EXPECT_NEAR(Canvas::ScaleFor({w, h}, {720, 1280}, match), scale, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale, testing::Values(
    ScaleCase{720, 1280, 0.0f, 1.0f},
    ScaleCase{360, 640, 0.0f, 0.5f},
    ScaleCase{1080, 2400, 0.0f, 1.5f},  // a tall phone keeps its width
    ScaleCase{1080, 2400, 1.0f, 1.875f}, // or its height
    ScaleCase{1440, 1280, 0.5f, 1.41421356f}, // halfway on a log scale: sqrt(2 * 1)
    ScaleCase{0, 0, 0.0f, 1.0f}));

// Anchors, pivot, anchored position and size put each element where a
// layout tool would, and its transform's world position is its pivot in
// screen pixels.
TEST_F(UiFixture, ElementsSitWhereTheirAnchorsSay)
{
    // 360 x 640 screen: one canvas unit is half a pixel; the canvas is 720 x 1280 units.
    SceneObject* center = Centered("Center", nullptr, {100, -50}, {200, 100});
    SceneObject* top = Element("TopBar", nullptr, {0, 1}, {1, 1}, {0, -60}, {-40, 120});
    top->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    SceneObject* corner = Element("Corner", top, {1, 0}, {1, 0}, {0, 0}, {50, 50});
    corner->GetComponent<RectTransform>()->pivot = {1, 0};
    Step();

    EXPECT_TRUE(NearV(ScreenCenter(center), {180 + 50, 320 - 25}));
    EXPECT_EQ(center->GetComponent<RectTransform>()->GetRect(), (Rect{-100, -50, 200, 100}));

    // Stretched across the width, less 20 units each side; 120 tall, its centre 60 below the top.
    const Rect bar = top->GetComponent<RectTransform>()->GetRect();
    EXPECT_FLOAT_EQ(bar.width, 680);
    EXPECT_FLOAT_EQ(bar.height, 120);
    EXPECT_TRUE(NearV(ScreenCenter(top), {180, 640 - 30}));

    // The corner's pivot (its bottom right) on the bar's bottom right.
    EXPECT_TRUE(NearV(ScreenCenter(corner), {180 + 170, 640 - 60}));
    Vec2 c[4];
    corner->GetComponent<RectTransform>()->GetScreenCorners(c);
    EXPECT_TRUE(NearV(c[0], {350 - 25, 580}));
    EXPECT_TRUE(NearV(c[2], {350, 605}));

    // Another screen: the same layout, scaled.
    UseScreen(720, 1280);
    Step();
    EXPECT_TRUE(NearV(ScreenCenter(center), {360 + 100, 640 - 50}));
    EXPECT_TRUE(NearV(ScreenCenter(corner), {360 + 340, 1280 - 120}));
}

// A tween that moves or scales an element's transform is kept: the anchored
// position follows the move, and scale shrinks the element about its pivot.
TEST_F(UiFixture, MovingOrScalingTheTransformIsKept)
{
    UseScreen(720, 1280);
    SceneObject* e = Centered("E", nullptr, {0, 0}, {100, 100});
    Step();
    e->GetTransform().SetLocalPosition({30, 40, 0});
    e->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    Step();
    EXPECT_TRUE(NearV(e->GetComponent<RectTransform>()->anchoredPosition, {30, 40}));
    Vec2 c[4];
    e->GetComponent<RectTransform>()->GetScreenCorners(c);
    EXPECT_TRUE(NearV(c[0], {360 + 30 - 25, 640 + 40 - 25}));
    EXPECT_TRUE(NearV(c[2], {360 + 30 + 25, 640 + 40 + 25}));
    // And a new anchored position is taken from then on.
    e->GetComponent<RectTransform>()->anchoredPosition = {-10, 0};
    Step();
    EXPECT_TRUE(NearV(ScreenCenter(e), {350, 640}));
}

// The mesh: shadows under their graphic, children over parents, canvases in
// sorting order, hidden and transparent things left out, group alpha
// multiplied down the tree.
TEST_F(UiFixture, MeshDrawsInOrderWithShadowsAndGroupAlpha)
{
    UseScreen(720, 1280);
    SceneObject* panel = Centered("Panel", nullptr, {0, 0}, {400, 400});
    panel->AddComponent<Image>()->color = {1, 0, 0, 1};
    auto* group = panel->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    SceneObject* child = Centered("Child", panel, {0, 0}, {100, 100});
    auto* image = child->AddComponent<Image>();
    image->color = {0, 1, 0, 1};
    auto* shadow = child->AddComponent<Shadow>();
    shadow->effectColor = {0, 0, 0, 1};
    shadow->effectDistance = {5, -5};
    Centered("Hidden", nullptr, {0, 0}, {10, 10})->AddComponent<Image>()->color = {0, 0, 1, 0};
    SceneObject* off = Centered("Off", nullptr, {0, 0}, {10, 10});
    off->AddComponent<Image>();
    off->SetActive(false);

    SceneObject* overlayRoot = Make("Overlay");
    overlayRoot->AddComponent<Canvas>()->sortingOrder = 5;
    SceneObject* over = Make("Over");
    over->GetTransform().SetParent(&overlayRoot->GetTransform(), false);
    over->AddComponent<RectTransform>();
    over->AddComponent<Image>()->color = {1, 1, 1, 1};
    canvas->sortingOrder = 1;
    Step();

    const UiMesh& mesh = Ui().Mesh();
    ASSERT_EQ(mesh.QuadCount(), 4u);
    ASSERT_EQ(mesh.batches.size(), 1u); // all from the atlas: one batch
    const auto colorOf = [&](int quad) { return UnpackColor(mesh.vertices[static_cast<size_t>(quad) * 4].color); };
    EXPECT_TRUE(Near(colorOf(0), {1, 0, 0, 0.5f}, 0.01f));
    EXPECT_TRUE(Near(colorOf(1), {0, 0, 0, 0.5f}, 0.01f)); // the shadow, under the child
    EXPECT_TRUE(Near(colorOf(2), {0, 1, 0, 0.5f}, 0.01f));
    EXPECT_TRUE(Near(colorOf(3), {1, 1, 1, 1}, 0.01f));    // the canvas sorted on top comes last
    // The shadow's bottom left corner: 5 units right and down of the child's.
    EXPECT_NEAR(mesh.vertices[4].x - mesh.vertices[8].x, 5, 1e-3f);
    EXPECT_NEAR(mesh.vertices[4].y - mesh.vertices[8].y, -5, 1e-3f);
}

// Nine slices keep the border's size on any rectangle, and a rectangle
// smaller than its border shrinks the border rather than folding it.
TEST_F(UiFixture, NineSliceKeepsItsBorder)
{
    UseScreen(720, 1280);
    SceneObject* wide = Centered("Wide", nullptr, {0, 0}, {300, 100});
    auto* image = wide->AddComponent<Image>();
    image->sprite = "UI/Rounded";
    image->type = ImageType::Sliced;
    SceneObject* tiny = Centered("Tiny", nullptr, {0, 300}, {24, 24});
    auto* small = tiny->AddComponent<Image>();
    small->sprite = "UI/Rounded";
    small->type = ImageType::Sliced;
    Step();
    const UiMesh& mesh = Ui().Mesh();
    // The tiny one has no middle left: its four corners only.
    ASSERT_EQ(mesh.QuadCount(), 13u);
    // Wide: columns at 0, 24, 276, 300 from its left edge (screen 210).
    EXPECT_NEAR(mesh.vertices[0].x, 210, 1e-3f);
    EXPECT_NEAR(mesh.vertices[2].x, 234, 1e-3f);  // first quad's right edge
    EXPECT_NEAR(mesh.vertices[4 * 2 + 2].x, 510, 1e-3f);
    EXPECT_NEAR(mesh.vertices[4 * 1 + 2].x - mesh.vertices[4 * 1].x, 252, 1e-3f);
    // Tiny: a 24-unit border on each side would need 48; each shrinks to 12.
    const UiVertex* t = &mesh.vertices[9 * 4];
    EXPECT_NEAR(t[2].x - t[0].x, 12, 1e-3f);
    EXPECT_NEAR(t[2].y - t[0].y, 12, 1e-3f);
}

// A camera canvas lies `planeDistance` in front of its camera, kept between
// the clip planes: screen points map onto that plane and back.
TEST_F(UiFixture, CameraCanvasLiesOnItsPlane)
{
    SceneObject* camObject = Make("Camera");
    camObject->GetTransform().SetPosition({1, 2, 3});
    auto* cam = camObject->AddComponent<Camera>();
    Vec3 world;
    Vec2 screen;
    EXPECT_FALSE(canvas->ScreenToPlane({0, 0}, world)) << "an overlay has no plane";
    canvas->worldCamera = cam;
    EXPECT_FALSE(canvas->ScreenToPlane({0, 0}, world)) << "nor does an overlay that knows a camera";
    canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;

    struct Case {
        float planeDistance, depth;
    };
    for (const Case c : {Case{10, 10}, Case{5000, 1000}, Case{0.1f, 0.3f}, Case{-4, 0.3f}}) {
        canvas->planeDistance = c.planeDistance;
        EXPECT_FLOAT_EQ(canvas->PlaneDepth(), c.depth) << c.planeDistance;
        ASSERT_TRUE(canvas->ScreenToPlane({180, 320}, world));
        EXPECT_NEAR(world.x, 1, 1e-3f);
        EXPECT_NEAR(world.y, 2, 1e-3f);
        EXPECT_NEAR(world.z, 3 + c.depth, 1e-2f) << "the screen's centre is straight ahead";
    }
    canvas->planeDistance = 10;
    ASSERT_TRUE(canvas->ScreenToPlane({0, 640}, world)); // top left corner
    EXPECT_NEAR(world.y - 2, 10 * std::tan(30.0f * 3.14159265f / 180.0f), 1e-2f) << "the view's top edge at 60 degrees";
    EXPECT_LT(world.x, 1);
    ASSERT_TRUE(canvas->PlaneToScreen(world, screen));
    EXPECT_TRUE(NearV(screen, {0, 640}, 1e-2f));
    EXPECT_FALSE(canvas->PlaneToScreen({1, 2, -5}, screen)) << "behind the camera";
}
