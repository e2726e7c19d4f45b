#pragma once
// The root of a screen-space UI. Its elements are laid out in canvas units,
// which the canvas scales to the screen from a reference resolution: with
// `scaleWithScreenSize`, one unit is screen/reference pixels, taken from the
// width (matchWidthOrHeight 0), the height (1) or a blend between them (on a
// log scale, as phones differ in both). Without it, one unit is one pixel.
//
// ScreenSpaceCamera draws the same way as ScreenSpaceOverlay; it also knows
// `worldCamera`, the camera the world under the UI is seen through (for
// placing world things at UI points). Canvases draw in `sortingOrder`, the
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

    void OnEnable() override;
    void OnDisable() override;

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100.0f;
    int sortingOrder = 0;
    bool scaleWithScreenSize = true;
    Vec2 referenceResolution{720.0f, 1280.0f};
    float matchWidthOrHeight = 0.0f;
};

} // namespace engine
