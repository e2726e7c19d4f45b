#pragma once
// The UI's part of the frame, for every enabled canvas of the world:
// - pointer events (at the platform-events stage, again as soon as the
//   platform has fed its events, and at once when Input releases everything):
//   a press goes to the topmost raycast target under the pointer, to the
//   nearest PointerHandler on it or above it; that handler gets the release
//   of the same pointer wherever it is by then, and a click when it comes up
//   over the same handler (not when the app going away released it);
// - layout (after the late-frame steps): every element's rectangle, its
//   place on screen and the frame's quads (UiMesh);
// - drawing: a pass of the world's RenderSystem, after its 3D pass, when
//   there is one (UiRenderer).

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"

namespace engine {

class Canvas;
class Component;
class GraphicsContext;
class UiRenderer;
class SceneObject;
class Transform;

class UiSystem : public WorldSystem {
public:
    explicit UiSystem(World& world);
    static UiSystem& Of(World& world) { return world.System<UiSystem>(); }

    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);

    // Lays out every canvas and builds the mesh (the frame does it after the
    // late-frame steps; tests may call it).
    void Layout();
    const UiMesh& Mesh() const { return mesh; }
    // The topmost raycast target under a screen point, as of the last layout.
    SceneObject* Raycast(Vec2 screen) const;
    // Hands the pointers' new presses and releases to their handlers; each is
    // handed over once, however often this runs.
    void Dispatch();

    // Draw calls of the last UI pass.
    int DrawCalls() const;

    UiSystem(const UiSystem&) = delete;
    ~UiSystem() override;
    void OnPlatformEvents(World& world) override;
    void OnAfterLateFrame(World& world) override;

private:
    struct Hit {
        ObjectHandle object;
        Affine2 fromScreen;
        Rect rect;
    };
    struct Press {
        int pointerId;
        uint64_t serial;
        Ref<Component> handler;
        bool released;
    };
    void Walk(Transform& t, const Rect& parentRect, const Affine2& parentToScreen, float alpha, bool blocks);
    static Component* FindHandler(SceneObject* hit);

    World& world;
    std::vector<Ref<Canvas>> canvases;
    std::vector<Canvas*> order; // scratch: this frame's root canvases, by sorting order
    std::vector<Hit> hits;      // raycast targets in drawing order
    std::vector<Press> presses;
    UiMesh mesh;
    bool passAdded = false;
    std::unique_ptr<UiRenderer> renderer; // for `rendererContext`
    GraphicsContext* rendererContext = nullptr;
};

} // namespace engine
