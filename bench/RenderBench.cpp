// Frame time of drawing lit, shadowed crystals offscreen at 720x1280: N
// crystals of 48 triangles with their own placements on a grid that fills
// the view of a camera 20 units up looking down at 45 degrees, a ground
// plane, one sun with a shadow map. The frame is timed from the start of
// drawing until GL has finished it (no present, no readback). Counters give
// the draw calls and triangles of a frame (the shadow pass's included), the
// CPU time of building and issuing it, and the CPU time of all the process's
// threads (the software rasteriser's too) a frame. N = 0 is the ground
// alone: the fixed cost of a frame. A still scene draws its shadow map once
// and reuses it; "moving" turns one crystal a frame, so the part of the map
// around it is drawn again every frame.
//
// Compare it with the peer harness run right after on the same machine
// (bash run.sh mm:1000:1 mm:10000:1 none:0:1 in the peer's folder).
// MINER_BENCH_SHOTS=dir writes each case's last frame there as a PNG.

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace {

constexpr float CAM_HEIGHT = 20.0f;
constexpr float CAM_PITCH = 45.0f;
constexpr float CAM_FOV = 45.0f;

// Ground footprint of the view: a trapezoid from zNear to zFar, half widths wNear and wFar.
struct Footprint {
    float zNear, zFar, wNear, wFar;
};

Footprint ViewFootprint()
{
    const float ty = std::tan(CAM_FOV * 0.5f * Mathf::DEG2RAD);
    const float tx = ty * 720.0f / 1280.0f;
    const Quat q = Quat::Euler(CAM_PITCH, 0, 0);
    auto hit = [&](float sx, float sy) {
        const Vec3 d = q * Vec3{sx * tx, sy * ty, 1.0f};
        const float t = -CAM_HEIGHT / d.y;
        return Vec3{0, CAM_HEIGHT, 0} + d * t;
    };
    const Vec3 nearLeft = hit(-1, -1), farLeft = hit(-1, 1);
    return {nearLeft.z, farLeft.z, std::fabs(nearLeft.x), std::fabs(farLeft.x)};
}

// Rows of spacing `s` inside the footprint, near to far; `out` gets up to `want` of them.
int Rows(float s, const Footprint& f, int want, std::vector<Vec3>* out)
{
    int count = 0;
    for (float z = f.zNear + 0.5f * s; z < f.zFar - 0.5f * s; z += s) {
        const float w = f.wNear + (f.wFar - f.wNear) * (z - f.zNear) / (f.zFar - f.zNear) - 0.5f * s;
        const int cols = static_cast<int>(std::floor(2.0f * w / s)) + 1;
        if (w <= 0 || cols <= 0)
            continue;
        const float x0 = -0.5f * static_cast<float>(cols - 1) * s;
        for (int j = 0; j < cols; ++j) {
            if (out && count < want)
                out->push_back({x0 + static_cast<float>(j) * s, 0, z});
            ++count;
        }
    }
    return count;
}

struct Scene {
    SteppedClock clock;
    std::unique_ptr<World> world;
    Material ground, crystal;
    float spacing = 0;
};

void Build(Scene& sc, int n)
{
    sc.world = std::make_unique<World>(sc.clock);
    World& w = *sc.world;
    SceneObject* cam = w.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, CAM_HEIGHT, 0});
    cam->GetTransform().SetEulerAngles({CAM_PITCH, 0, 0});
    auto* c = cam->AddComponent<Camera>();
    c->fieldOfView = CAM_FOV;
    c->nearClipPlane = 0.1f;
    c->farClipPlane = 200.0f;
    SceneObject* sun = w.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({50, -35, 0});
    sun->AddComponent<Light>();

    sc.ground.SetColor("_BaseColor", Color(0.45f, 0.40f, 0.33f));
    sc.crystal.SetColor("_BaseColor", Color(0.30f, 0.75f, 0.95f));
    SceneObject* g = w.CreateObject("Ground");
    g->GetTransform().SetPosition({0, 0, 40});
    g->GetTransform().SetLocalScale({200, 1, 200});
    auto* gr = g->AddComponent<MeshRenderer>();
    gr->mesh = "Plane";
    gr->SetSharedMaterials({&sc.ground});
    if (n <= 0)
        return;

    // The largest spacing that still fits n crystals in the view.
    const Footprint f = ViewFootprint();
    float lo = 0.01f, hi = 50.0f;
    for (int k = 0; k < 60; ++k) {
        const float mid = 0.5f * (lo + hi);
        (Rows(mid, f, n, nullptr) >= n ? lo : hi) = mid;
    }
    sc.spacing = lo;
    std::vector<Vec3> pos;
    Rows(lo, f, n, &pos);
    std::mt19937 rng(4242);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    for (const Vec3& p : pos) {
        SceneObject* o = w.CreateObject("Crystal");
        const float yaw = uni(0, 360), tilt = uni(-8.6f, 8.6f);
        const float s = lo * uni(0.75f, 1.05f);
        o->GetTransform().SetPosition(p + Vec3{uni(-0.12f, 0.12f), 0, uni(-0.12f, 0.12f)} * lo);
        o->GetTransform().SetEulerAngles({tilt, yaw, 0});
        o->GetTransform().SetLocalScale({s, s * uni(0.8f, 1.3f), s});
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = "Crystal";
        r->SetSharedMaterials({&sc.crystal});
    }
}

void BM_DrawCrystals(benchmark::State& state)
{
    Log::SetConsoleEnabled(false);
    std::string error;
    auto ctx = CreateOffscreenContext({.width = 720, .height = 1280, .samples = 0}, error);
    if (!ctx) {
        state.SkipWithError(("no offscreen GL: " + error).c_str());
        return;
    }
    Scene sc;
    Build(sc, static_cast<int>(state.range(0)));
    RenderSystem& render = sc.world->System<RenderSystem>();
    render.SetContext(ctx.get());
    if (const char* soft = std::getenv("SOFT_SHADOWS"))
        render.settings.softShadows = soft[0] == '1';
    if (const char* threads = std::getenv("MINER_DRAW_THREADS")) // bands drawn side by side; 0: automatic
        render.settings.drawThreads = std::atoi(threads);
    for (int i = 0; i < 10; ++i) { // shaders build, buffers grow
        render.DrawFrame();
        ctx->Finish();
    }
    // With range(1) set, one crystal turns every frame: the shadow map must be drawn again each time.
    SceneObject* turning = nullptr;
    if (state.range(1))
        for (const auto& o : sc.world->Objects())
            if (o->Name() == "Crystal")
                turning = o.get();
    double cpu = 0;
    const std::clock_t processStart = std::clock();
    for (auto _ : state) {
        if (turning)
            turning->GetTransform().Rotate({0, 1, 0});
        render.DrawFrame();
        ctx->Finish();
        cpu += render.Stats().cpuMilliseconds;
    }
    const RenderStats& st = render.Stats();
    state.counters["drawCalls"] = st.drawCalls;
    state.counters["triangles"] = st.triangles;
    state.counters["shadowTriangles"] = st.shadowTriangles;
    state.counters["instances"] = st.instances;
    state.counters["shadowReused"] = st.shadowMapReused ? 1 : 0;
    state.counters["shadowPart"] = st.shadowMapPart ? 1 : 0;
    state.counters["bands"] = st.bands;
    const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["cpuMs"] = cpu / frames;
    // CPU time of every thread of the process (the GL driver's included), a frame.
    state.counters["processCpuMs"] = 1000.0 * static_cast<double>(std::clock() - processStart) / CLOCKS_PER_SEC / frames;
    // MINER_BENCH_SHOTS=dir keeps the last frame of each case, to look at what was timed.
    if (const char* dir = std::getenv("MINER_BENCH_SHOTS")) {
        const std::string path = std::string(dir) + "/crystals-" + std::to_string(state.range(0)) +
                                 (state.range(1) ? "-moving" : "") + ".png";
        WritePng(path, render.Capture());
    }
    render.SetContext(nullptr);
}

} // namespace

// Args: crystals, and whether one of them moves every frame.
BENCHMARK(BM_DrawCrystals)
    ->ArgNames({"n", "moving"})
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

BENCHMARK_MAIN();
