#pragma once
// The root of a screen-space UI. Its elements are laid out in canvas units,
// which the canvas scales to the screen from a reference resolution: with
// `scaleWithScreenSize`, one unit is screen/reference pixels, taken from the
// width (matchWidthOrHeight 0), the height (1) or a blend between them (on a
// log scale, as phones differ in both). Without it, one unit is one pixel.
//
// ScreenSpaceCamera draws the same way as ScreenSpaceOverlay; it also knows
// `worldCamera`, the camera the world under the UI is seen through, and sets
// the canvas in that world: on the plane `planeDistance` in front of the
// camera (kept between its near and far clip planes), filling its view, so
// world things can be placed at UI points and UI points found for world
// things (ScreenToPlane, PlaneToScreen). Canvases draw in `sortingOrder`, the
// highest on top; elements within a canvas draw in hierarchy order, a
// parent under its children.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;

enum class CanvasRenderMode : int { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Component {
    ENGINE_OBJECT(Canvas)
public:
    // Screen pixels per canvas unit for a screen of `screen` pixels.
    static float ScaleFor(Vec2 screen, Vec2 reference, float matchWidthOrHeight);
    float ScaleFactor() const;
    // The canvas's size in its own units for the current screen.
    Vec2 CanvasSize() const;

    // The camera this canvas sits in front of: `worldCamera` in
    // ScreenSpaceCamera mode; null for an overlay or a camera canvas without one.
    Camera* PlaneCamera() const;
    // How far in front of PlaneCamera the canvas lies: `planeDistance` kept
    // between the camera's near and far clip planes; 0 without a camera.
    float PlaneDepth() const;
    // The world point on the canvas's plane under a screen point (pixels,
    // bottom left); false without a camera.
    bool ScreenToPlane(Vec2 screen, Vec3& world) const;
    // The screen point (pixels) a world point is seen at through the
    // canvas's camera; false without a camera or for a point behind it.
    bool PlaneToScreen(Vec3 world, Vec2& screen) const;

    void OnEnable() override;
    void OnDisable() override;

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100.0f; // ScreenSpaceCamera: world units in front of the camera
    int sortingOrder = 0;
    bool scaleWithScreenSize = true;
    Vec2 referenceResolution{720.0f, 1280.0f};
    float matchWidthOrHeight = 0.0f;
};

} // namespace engine
