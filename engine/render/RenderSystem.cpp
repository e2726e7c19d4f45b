/*
 * Decides when a frame of the world is drawn and carries it through from start to end. The
 * per-frame hook draws for a window or a waiting screenshot, while direct requests draw at once;
 * both go through Draw, which makes the context current, draws the scene, runs the added passes,
 * serves pictures and ends the frame. The scene renderer is made lazily and kept paired with the
 * context it was made in, because its GL objects can be deleted only with that context current.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <chrono>

#include "engine/camera/Screen.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

RenderSystem::RenderSystem(World& w) : world(w) {}

RenderSystem::~RenderSystem()
{
    // The GL objects go with the context they were made in.
    if (renderer && rendererContext)
        rendererContext->MakeCurrent();
    renderer.reset();
}

void RenderSystem::SetContext(GraphicsContext* ctx)
{
    if (ctx == context)
        return;
    if (renderer && rendererContext)
        rendererContext->MakeCurrent(); // its GL objects go with it
    renderer.reset();
    rendererContext = nullptr;
    context = ctx;
    if (context && !context->IsWindow())
        Screen::SetSize(context->Width(), context->Height());
}

int RenderSystem::AddPass(Pass pass, int order)
{
    const int id = nextPassId++;
    passes.push_back({id, order, std::move(pass)});
    // A stable sort keeps passes of equal order in the order they were added.
    std::stable_sort(passes.begin(), passes.end(), [](const PassEntry& a, const PassEntry& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemovePass(int id)
{
    std::erase_if(passes, [id](const PassEntry& p) { return p.id == id; });
}

void RenderSystem::RequestScreenshot(std::string path, std::function<void(bool, const std::string&)> done)
{
    screenshots.push_back({std::move(path), std::move(done)});
}

void RenderSystem::OnDraw(World&)
{
    if (!context)
        return;
    if (context->IsWindow()) {
        // A waiting screenshot is served even while the window is minimised.
        if (const Window* w = Window::Current(); w == context && w->Minimised() && screenshots.empty())
            return;
    } else if (screenshots.empty()) {
        return;
    }
    Draw(false, nullptr);
}

bool RenderSystem::DrawFrame()
{
    if (!context)
        return false;
    Draw(false, nullptr);
    return true;
}

PixelImage RenderSystem::Capture()
{
    PixelImage img;
    if (context)
        Draw(true, &img);
    return img;
}

void RenderSystem::Draw(bool keepPixels, PixelImage* pixels)
{
    const auto start = std::chrono::steady_clock::now();
    if (!context->MakeCurrent()) {
        Log::Error("Drawing: the graphics context cannot be made current");
        return;
    }
    // A fresh context, or a change of it, gets a new renderer here, once the context is current.
    if (!renderer || rendererContext != context) {
        renderer = std::make_unique<SceneRenderer>(*context);
        rendererContext = context;
    }
    // The frame count alone outlives the reset of the figures.
    const long frames = stats.frames;
    stats = RenderStats{};
    stats.frames = frames + 1;

    context->BeginFrame();
    if (renderer->Ready())
        renderer->DrawScene(world, settings, stats);
    for (PassEntry& p : passes)
        p.pass(*context);
    stats.cpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    if (keepPixels || !screenshots.empty()) {
        PixelImage img = context->ReadPixels();
        std::vector<Screenshot> due;
        // The queue is emptied before the callbacks run, so one that asks for another screenshot
        // queues it for a later frame and leaves this loop alone.
        due.swap(screenshots);
        for (Screenshot& shot : due) {
            std::string error;
            const bool ok = WritePng(shot.path, img, &error);
            if (ok)
                Log::Info("Screenshot saved to {}", shot.path);
            if (shot.done)
                shot.done(ok, error);
            else if (!ok)
                Log::Error("Screenshot: {}", error);
        }
        // Moved out last, since the screenshots above are written from the same image.
        if (pixels)
            *pixels = std::move(img);
    }
    context->EndFrame();
}

} // namespace engine
