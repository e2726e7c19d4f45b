#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/camera/Camera.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Compares `got` with the reference image `name` in tests/engine/render/reference/.
// Set MINER_UPDATE_REFERENCES=1 to write the references instead.
void ExpectLooksLike(const PixelImage& got, const std::string& name, int tolerance = 24, double allowedShare = 0.01)
{
    const std::string ref = std::string(MINER_RENDER_REFERENCE_DIR) + "/" + name + ".png";
    const std::string outDir = MINER_RENDER_OUTPUT_DIR;
    std::filesystem::create_directories(outDir);
    const std::string out = outDir + "/" + name + ".png";
    if (std::getenv("MINER_UPDATE_REFERENCES")) {
        ASSERT_TRUE(WritePng(ref, got));
        return;
    }
    PixelImage want;
    std::string error;
    if (!ReadImage(ref, want, &error)) {
        WritePng(out, got);
        FAIL() << error << "; the picture drawn is at " << out;
    }
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    size_t off = 0;
    for (size_t i = 0; i < got.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(got.rgba[i + c]) - int(want.rgba[i + c])) > tolerance) {
                ++off;
                break;
            }
    const double share = double(off) / (got.width * got.height);
    if (share > allowedShare) {
        WritePng(out, got);
        ADD_FAILURE() << name << ": " << off << " pixels differ by more than " << tolerance
                      << " from the reference " << ref << "; the picture drawn is at " << out;
    }
}

class RenderTest : public WorldTest {
protected:
    void SetUp() override
    {
        std::string error;
        context = CreateOffscreenContext({.width = 128, .height = 128, .samples = 4}, error);
        if (!context)
            GTEST_SKIP() << "no offscreen GL here: " << error;
        render.SetContext(context.get());
    }
    void TearDown() override { render.SetContext(nullptr); }

    SceneObject* AddCamera(Vec3 pos, Vec3 euler, float fov = 40)
    {
        SceneObject* o = Make("Camera");
        o->SetTag("MainCamera");
        o->GetTransform().SetPosition(pos);
        o->GetTransform().SetEulerAngles(euler);
        o->AddComponent<Camera>()->fieldOfView = fov;
        return o;
    }
    MeshRenderer* AddMesh(const char* mesh, Material* material, Vec3 pos, Vec3 scale = Vec3::One())
    {
        SceneObject* o = Make(mesh);
        o->GetTransform().SetPosition(pos);
        o->GetTransform().SetLocalScale(scale);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->SetSharedMaterials({material});
        return r;
    }

    std::unique_ptr<GraphicsContext> context;
    RenderSystem& render = world.System<RenderSystem>();
};

} // namespace

TEST_F(RenderTest, LitCrystalWithABlockColourCastsItsShadowOnTheGround)
{
    Material ground, gem;
    ground.SetColor("_BaseColor", Color(0.851f, 0.702f, 0.51f));
    gem.SetColor("_BaseColor", Color(1, 1, 1));
    gem.SetColor("_EmissionColor", Color(0.08f, 0.02f, 0.03f));
    AddCamera({0, 2.9f, -4.2f}, {28, 0, 0});
    SceneObject* sun = Make("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    AddMesh("Plane", &ground, {0, 0, 0}, {10, 1, 10});
    MeshRenderer* crystal = AddMesh("Crystal", &gem, {0, 0, 0}, {1.2f, 1.6f, 1.2f});
    MaterialPropertyBlock ruby;
    ruby.SetColor("_BaseColor", Color(0.91f, 0.2f, 0.29f));
    crystal->SetPropertyBlock(ruby, 0);

    const PixelImage img = render.Capture();
    ExpectLooksLike(img, "lit-crystal-shadow");
    EXPECT_EQ(render.Stats().instances, 2);
}

// Flat-shaded meshes are lit per face whether or not they are textured (the
// two are drawn from different corner sets, and a plane is lit from its
// corners where a crystal is lit from screen derivatives): under a plain
// white texture a box, a crystal and a plane tile look as they do
// untextured, each face lit by its own normal.
TEST_F(RenderTest, AWhiteTextureLeavesFlatShadingAsItIs)
{
    Material ground, plain, textured;
    Texture2D white;
    white.width = white.height = 2;
    white.rgba.assign(16, 255);
    ground.SetColor("_BaseColor", Color(0.851f, 0.702f, 0.51f));
    for (Material* m : {&plain, &textured})
        m->SetColor("_BaseColor", Color(0.3f, 0.75f, 0.95f));
    textured.SetTexture("_BaseMap", &white);
    AddCamera({0, 2.9f, -4.2f}, {28, 0, 0});
    SceneObject* sun = Make("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    AddMesh("Plane", &ground, {0, 0, 0}, {10, 1, 10});
    MeshRenderer* box = AddMesh("Box", &plain, {-0.9f, 0.5f, 0.4f});
    box->GetObject().GetTransform().SetEulerAngles({0, 35, 0});
    MeshRenderer* crystal = AddMesh("Crystal", &plain, {0.8f, 0, 0}, {1.0f, 1.4f, 1.0f});
    MeshRenderer* tile = AddMesh("Plane", &plain, {0.2f, 0.01f, -1.2f}, {1.5f, 1, 0.8f}); // lit from its corners

    const PixelImage untextured = render.Capture();
    for (MeshRenderer* r : {box, crystal, tile})
        r->SetSharedMaterials({&textured});
    const PixelImage withTexture = render.Capture();
    ASSERT_EQ(untextured.rgba.size(), withTexture.rgba.size());
    int differ = 0, faceColours = 0;
    std::set<uint32_t> seen;
    for (size_t i = 0; i < untextured.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(untextured.rgba[i + c]) - int(withTexture.rgba[i + c])) > 2) {
                ++differ;
                break;
            }
        // Bluish pixels: the solids' faces, whose shades tell the faces apart.
        const uint8_t* p = &withTexture.rgba[i];
        if (p[2] > p[0] + 40 && seen.insert(uint32_t(p[0] / 8) << 16 | uint32_t(p[1] / 8) << 8 | uint32_t(p[2] / 8)).second)
            ++faceColours;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GE(faceColours, 4); // lit and shaded faces, in and out of the shadow
}

// A flat sprite lies on the ground in its object's x-z plane (a zone's pad,
// seen in perspective), tinted by its colour; a plain sprite beside it faces
// the camera.
TEST_F(RenderTest, FlatSpriteLiesOnTheGroundAndAPlainOneFacesTheCamera)
{
    Material ground;
    ground.SetColor("_BaseColor", Color(0.851f, 0.702f, 0.51f));
    AddCamera({0, 4, -4}, {45, 0, 0});
    SceneObject* sun = Make("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    AddMesh("Plane", &ground, {0, 0, 0}, {12, 1, 12});
    SceneObject* pad = Make("Pad");
    pad->GetTransform().SetPosition({-0.6f, 0.02f, 0.6f});
    pad->GetTransform().SetLocalScale({2.2f, 1, 2.2f});
    auto* flat = pad->AddComponent<SpriteRenderer>();
    flat->sprite = "sprites/pads/shop.png";
    flat->flat = true;
    flat->color = Color(0.23f, 0.53f, 1.0f);
    SceneObject* sign = Make("Sign");
    sign->GetTransform().SetPosition({1.3f, 0.6f, 0.6f});
    sign->GetTransform().SetLocalScale({1.1f, 1.1f, 1.1f});
    auto* upright = sign->AddComponent<SpriteRenderer>();
    upright->sprite = "sprites/pads/sell.png";
    upright->color = Color(0.24f, 0.75f, 0.35f);

    ExpectLooksLike(render.Capture(), "flat-and-facing-sprites");
}

// The shadow map is drawn again only where casters changed; what it then shows
// must be what drawing all of it shows, for a caster that turns in place and
// for one that moves away (its old shadow must go).
TEST_F(RenderTest, AMovedCastersShadowMatchesAFullyRedrawnMap)
{
    Material ground, gem;
    ground.SetColor("_BaseColor", Color(0.851f, 0.702f, 0.51f));
    gem.SetColor("_BaseColor", Color(0.3f, 0.75f, 0.95f));
    SceneObject* camera = AddCamera({0, 2.9f, -4.2f}, {28, 0, 0});
    SceneObject* sun = Make("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    AddMesh("Plane", &ground, {0, 0, 0}, {10, 1, 10});
    AddMesh("Crystal", &gem, {1.6f, 0, 2.2f}, {0.8f, 1.2f, 0.8f});
    Transform& moved = AddMesh("Crystal", &gem, {-0.8f, 0, -0.2f}, {1.0f, 1.4f, 1.0f})->GetObject().GetTransform();

    render.Capture();
    const int allTriangles = render.Stats().shadowTriangles;
    ASSERT_GT(allTriangles, 0);
    render.Capture();
    EXPECT_TRUE(render.Stats().shadowMapReused);
    EXPECT_EQ(render.Stats().shadowTriangles, 0);
    // A camera that moves by a small part of a texel keeps the map's frame.
    camera->GetTransform().SetPosition({0.0003f, 2.9002f, -4.1997f});
    render.Capture();
    EXPECT_TRUE(render.Stats().shadowMapReused);

    struct Step {
        const char* what;
        Vec3 position, euler;
    };
    for (const Step& step : {Step{"turned in place", {-0.8f, 0, -0.2f}, {0, 40, 0}},
                             Step{"moved away", {0.2f, 0, -1.3f}, {12, 40, 0}}}) {
        SCOPED_TRACE(step.what);
        moved.SetPosition(step.position);
        moved.SetEulerAngles(step.euler);
        const PixelImage part = render.Capture();
        EXPECT_TRUE(render.Stats().shadowMapPart);
        EXPECT_FALSE(render.Stats().shadowMapReused);
        EXPECT_LT(render.Stats().shadowTriangles, allTriangles);

        render.SetContext(nullptr); // a new renderer draws the whole map
        render.SetContext(context.get());
        const PixelImage whole = render.Capture();
        EXPECT_FALSE(render.Stats().shadowMapPart);
        ASSERT_EQ(part.rgba.size(), whole.rgba.size());
        int differ = 0;
        for (size_t i = 0; i < part.rgba.size(); ++i)
            differ += std::abs(int(part.rgba[i]) - int(whole.rgba[i])) > 2;
        EXPECT_EQ(differ, 0);
    }
}

// A frame split into bands of rows, each drawn by its own thread and
// context, must look as it does drawn whole: things that straddle a band's
// edge, blended ones and the sky included, with the same figures.
TEST_F(RenderTest, AFrameDrawnInBandsLooksAsItDoesDrawnWhole)
{
    std::string error;
    auto single = CreateOffscreenContext({.width = 160, .height = 240, .samples = 0}, error);
    ASSERT_TRUE(single) << error;
    render.SetContext(single.get());
    Material ground, gem, glass;
    ground.SetColor("_BaseColor", Color(0.851f, 0.702f, 0.51f));
    gem.SetColor("_BaseColor", Color(0.3f, 0.75f, 0.95f));
    glass.SetColor("_BaseColor", Color(0.9f, 0.3f, 0.3f, 0.5f));
    glass.SetFloat("_Surface", 1);
    AddCamera({0, 3.5f, -5}, {30, 0, 0}, 50);
    SceneObject* sun = Make("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    AddMesh("Plane", &ground, {0, 0, 3}, {20, 1, 20});
    for (int z = 0; z < 6; ++z)
        for (int x = -2; x <= 2; ++x)
            AddMesh("Crystal", &gem, {x * 1.1f, 0, z * 1.3f}, {0.6f, 0.9f + 0.1f * z, 0.6f});
    AddMesh("Sphere", &glass, {0.3f, 0.8f, 0.5f}, {1.4f, 1.4f, 1.4f});
    SceneObject* sign = Make("Sign");
    sign->GetTransform().SetPosition({-1.2f, 1.2f, 1.0f});
    sign->AddComponent<SpriteRenderer>()->sprite = "sprites/pads/sell.png";

    render.settings.drawThreads = 1;
    const PixelImage whole = render.Capture();
    const RenderStats once = render.Stats();
    EXPECT_EQ(once.bands, 1);
    for (int threads : {2, 5}) {
        SCOPED_TRACE(threads);
        render.settings.drawThreads = threads;
        const PixelImage banded = render.Capture();
        const RenderStats& st = render.Stats();
        EXPECT_EQ(st.bands, threads);
        EXPECT_EQ(st.drawCalls - st.shadowDrawCalls, once.drawCalls - once.shadowDrawCalls);
        EXPECT_EQ(st.triangles - st.shadowTriangles, once.triangles - once.shadowTriangles);
        EXPECT_EQ(st.instances, once.instances);
        ASSERT_EQ(banded.rgba.size(), whole.rgba.size());
        int differ = 0;
        for (size_t i = 0; i < whole.rgba.size(); ++i)
            differ += std::abs(int(banded.rgba[i]) - int(whole.rgba[i])) > 1;
        EXPECT_EQ(differ, 0);
    }
    render.SetContext(nullptr); // the workers and their contexts go before the frame's
}
