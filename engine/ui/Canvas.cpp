/*
 * Computes how a canvas maps to the screen and to a plane in front of its camera. ScaleFactor
 * feeds the current screen size to ScaleFor, and CanvasSize divides by the result. The plane
 * conversions go through PlaneCamera, so they fail for an overlay. Enabling and disabling add the
 * canvas to and remove it from the world's UiSystem.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiSystem.h"

namespace engine {

template <>
struct EnumInfo<CanvasRenderMode> {
    static constexpr EnumEntry entries[] = {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}};
};

ENGINE_DEFINE_TYPE(Canvas, Component)
{
    t.Field<&Canvas::renderMode>("renderMode");
    t.Field<&Canvas::worldCamera>("worldCamera");
    t.Field<&Canvas::planeDistance>("planeDistance");
    t.Field<&Canvas::sortingOrder>("sortingOrder");
    t.Field<&Canvas::scaleWithScreenSize>("scaleWithScreenSize");
    t.Field<&Canvas::referenceResolution>("referenceResolution");
    t.Field<&Canvas::matchWidthOrHeight>("matchWidthOrHeight");
}

float Canvas::ScaleFor(Vec2 screen, Vec2 reference, float match)
{
    // Sizes of zero or less have no usable ratio or logarithm, so the scale falls back to 1.
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    const float m = std::clamp(match, 0.0f, 1.0f);
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    // With ratios of 2 in width and 1 in height and a match of 0.5, the logs 1 and 0 blend to 0.5,
    // giving a scale of about 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

float Canvas::ScaleFactor() const
{
    if (!scaleWithScreenSize)
        return 1.0f;
    return ScaleFor({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}, referenceResolution,
                    matchWidthOrHeight);
}

Vec2 Canvas::CanvasSize() const
{
    const float s = ScaleFactor();
    return {static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
}

Camera* Canvas::PlaneCamera() const
{
    return renderMode == CanvasRenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
}

float Canvas::PlaneDepth() const
{
    const Camera* cam = PlaneCamera();
    if (!cam)
        return 0.0f;
    const float nearPlane = std::max(cam->nearClipPlane, 0.0f);
    // Keeps far from dropping below near, since std::clamp requires ordered bounds.
    const float farPlane = std::max(cam->farClipPlane, nearPlane);
    // An infinite or NaN distance becomes the far plane. With planes at 0.3 and 50, a distance of
    // 100 gives 50.
    const float d = std::isfinite(planeDistance) ? planeDistance : farPlane;
    return std::clamp(d, nearPlane, farPlane);
}

bool Canvas::ScreenToPlane(Vec2 screen, Vec3& world) const
{
    const Camera* cam = PlaneCamera();
    if (!cam)
        return false;
    world = cam->ScreenToWorldPoint({screen.x, screen.y, PlaneDepth()});
    return true;
}

bool Canvas::PlaneToScreen(Vec3 world, Vec2& screen) const
{
    const Camera* cam = PlaneCamera();
    if (!cam)
        return false;
    const Vec3 p = cam->WorldToScreenPoint(world);
    // Written as a negation so that a NaN depth is rejected too; `screen` is then left untouched.
    if (!(p.z > 0.0f))
        return false;
    screen = {p.x, p.y};
    return true;
}

void Canvas::OnEnable() { UiSystem::Of(GetObject().GetWorld()).AddCanvas(this); }

void Canvas::OnDisable()
{
    if (UiSystem* ui = GetObject().GetWorld().FindSystem<UiSystem>())
        ui->RemoveCanvas(this);
}

} // namespace engine
