#pragma once
// The GL side of RenderSystem: shaders, uploaded meshes and textures, the
// shadow map, and the drawing of one frame. Only RenderSystem and tests use
// it; GL stays inside its source file.

#include <memory>

namespace engine {

class World;
class GraphicsContext;
struct RenderSettings;
struct RenderStats;

class SceneRenderer {
public:
    // Needs `context` current; false from Ready() when the shaders do not build.
    explicit SceneRenderer(GraphicsContext& context);
    ~SceneRenderer();
    bool Ready() const;

    // Draws the 3D pass of one frame into the bound framebuffer of the context
    // (clearing it), and leaves the state RenderSystem's passes expect.
    void DrawScene(World& world, const RenderSettings& settings, RenderStats& stats);

    struct State; // the GL side, inside the source file

private:
    std::unique_ptr<State> s;
};

} // namespace engine
