#pragma once
// Draws the world from its main camera (Camera::Main) into a GraphicsContext:
// a shadow map for the sun, then the opaque objects front to back (repeated
// mesh and material pairs in one instanced call each), the sky behind them,
// then transparent objects, sprites and particles back to front. After the
// 3D pass come the passes other modules add (the UI), then the frame ends
// (presented, or resolved for reading).
//
// When it draws:
// - with no context, never (headless runs that ask for no picture cost nothing);
// - with a window, every frame, except while the window is minimised;
// - with an offscreen context, only for a frame a picture is asked for
//   (RequestScreenshot) or when DrawFrame is called.
//
// Materials: the shader name picks the family: "Lit" (the default for any
// other name), "Unlit", "Transparent" (lit, blended) and "UnlitTransparent";
// a float "_Surface" of 1 also makes a material transparent. Properties read:
// colour "_BaseColor" (white when absent), colour "_EmissionColor", texture
// "_BaseMap"; a renderer's property block for the slot wins over its
// material. Mesh renderers draw slot 0's material; sprites and particles are
// camera-facing quads.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/RenderSettings.h"

namespace engine {

// Figures of the last drawn frame.
struct RenderStats {
    int drawCalls = 0;       // every draw call, the shadow pass's included
    int triangles = 0;       // every triangle sent, the shadow pass's included
    int instances = 0;       // objects drawn in the camera's view (instances of instanced calls counted one by one)
    int shadowDrawCalls = 0; // of drawCalls, in the shadow pass
    int shadowTriangles = 0; // of triangles, in the shadow pass
    int culled = 0;          // objects left out of the camera's view
    bool shadowMapReused = false; // nothing it shows had changed, so it was not drawn again
    bool shadowMapPart = false;   // only the part where casters moved was drawn again
    int bands = 1;                // bands of rows the main pass was split into, each drawn by a thread
    double cpuMilliseconds = 0; // CPU time of drawing the frame, the added passes included, the present excluded
    long frames = 0;            // frames drawn so far
};

class SceneRenderer;

class RenderSystem : public WorldSystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    // Where frames go (not owned; null stops drawing). An offscreen context
    // also sets the Screen's size to its own, so cameras see the picture's aspect.
    void SetContext(GraphicsContext* context);
    GraphicsContext* Context() const { return context; }

    // A pass drawn after the 3D pass of every frame, in order of `order` then
    // of adding. It is called with the frame's framebuffer bound, the viewport
    // over the whole frame, depth test and face culling off, and blending on
    // (source alpha, one minus source alpha). It may change any GL state but
    // the framebuffer binding. Returns an id for RemovePass.
    using Pass = std::function<void(GraphicsContext&)>;
    int AddPass(Pass pass, int order = 0);
    void RemovePass(int id);

    // Saves the next drawn frame as a PNG at `path` (with an offscreen context,
    // this frame draws for it). `done` hears whether it worked, with the error
    // when it did not; without `done`, a failure is logged as an error.
    void RequestScreenshot(std::string path, std::function<void(bool ok, const std::string& error)> done = {});
    bool ScreenshotPending() const { return !screenshots.empty(); }

    // Draws a frame now, whatever the policy above says; false without a context.
    bool DrawFrame();
    // Draws a frame and returns its pixels (empty without a context).
    PixelImage Capture();

    const RenderStats& Stats() const { return stats; }
    RenderSettings settings;

    void OnDraw(World& world) override;

private:
    void Draw(bool keepPixels, PixelImage* pixels);

    struct PassEntry {
        int id;
        int order;
        Pass pass;
    };
    struct Screenshot {
        std::string path;
        std::function<void(bool, const std::string&)> done;
    };

    World& world;
    GraphicsContext* context = nullptr;
    std::unique_ptr<SceneRenderer> renderer; // made for the context on first draw
    GraphicsContext* rendererContext = nullptr;
    std::vector<PassEntry> passes;
    int nextPassId = 1;
    std::vector<Screenshot> screenshots;
    RenderStats stats;
};

} // namespace engine
