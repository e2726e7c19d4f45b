/*
 * Converts points between world space, viewport (0..1 from the lower left corner) and screen
 * pixels for a perspective camera, and builds rays through the picture. Viewport and screen points
 * carry in z the depth along the camera's forward axis, which the way back to the world needs.
 * Nothing is cached: each conversion to or from the world reads the transform and screen size
 * afresh. Enabling registers the camera with the world's CameraSystem, which is asked for the main
 * one.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraSystem.h"
#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_DEFINE_TYPE(Camera, Component)
{
    t.Field<&Camera::fieldOfView>("fieldOfView");
    t.Field<&Camera::nearClipPlane>("nearClipPlane");
    t.Field<&Camera::farClipPlane>("farClipPlane");
}

namespace {
// Works in double: viewport tests such as "past 0.9 of the width" should not
// flip on float noise.
struct View {
    double px, py, pz;       // camera position
    double r[3][3];          // columns: right, up, forward
    double tanHalfY, aspect; // of the frustum
};

View MakeView(const Camera& cam)
{
    const Transform& tr = cam.GetTransform();
    const Vec3 p = tr.Position();
    const Quat q = tr.Rotation();
    const Vec3 axes[3] = {q * Vec3::Right(), q * Vec3::Up(), q * Vec3::Forward()};
    View v{};
    v.px = p.x;
    v.py = p.y;
    v.pz = p.z;
    // With the axes as columns, the matrix takes camera space to world space; its transpose, the
    // inverse of a rotation, goes the other way.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i)
            v.r[i][c] = axes[c][i];
    // At 0 degrees the tangent would be 0 and the projection would divide by it; towards 180 it
    // grows without bound.
    const double fov = std::clamp(static_cast<double>(cam.fieldOfView), 1e-3, 179.0);
    v.tanHalfY = std::tan(fov * 0.5 * 3.14159265358979323846 / 180.0);
    v.aspect = cam.Aspect();
    return v;
}

constexpr double MIN_DEPTH = 1e-6;
} // namespace

float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }
int Camera::PixelWidth() const { return Screen::Width(); }
int Camera::PixelHeight() const { return Screen::Height(); }

Vec3 Camera::WorldToViewportPoint(Vec3 world) const
{
    const View v = MakeView(*this);
    const double d[3] = {world.x - v.px, world.y - v.py, world.z - v.pz};
    double c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = v.r[0][k] * d[0] + v.r[1][k] * d[1] + v.r[2][k] * d[2];
    double z = c[2];
    // Keeps a point level with the camera from dividing by zero; the returned z is still the real
    // depth.
    if (std::fabs(z) < MIN_DEPTH)
        z = MIN_DEPTH;
    const double x = 0.5 + 0.5 * c[0] / (z * v.tanHalfY * v.aspect);
    const double y = 0.5 + 0.5 * c[1] / (z * v.tanHalfY);
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(c[2])};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const
{
    const View v = MakeView(*this);
    const double z = viewport.z;
    const double c[3] = {(2.0 * viewport.x - 1.0) * z * v.tanHalfY * v.aspect, (2.0 * viewport.y - 1.0) * z * v.tanHalfY, z};
    double w[3];
    for (int i = 0; i < 3; ++i)
        w[i] = v.r[i][0] * c[0] + v.r[i][1] * c[1] + v.r[i][2] * c[2];
    return {static_cast<float>(v.px + w[0]), static_cast<float>(v.py + w[1]), static_cast<float>(v.pz + w[2])};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const
{
    return {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()), screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const
{
    return {viewport.x * static_cast<float>(PixelWidth()), viewport.y * static_cast<float>(PixelHeight()), viewport.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const
{
    const Vec3 vp = WorldToViewportPoint(world);
    return ViewportToScreenPoint(vp);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vec3 viewport) const
{
    const Vec3 origin = GetTransform().Position();
    // Any positive depth gives the same direction, so 1 is used and viewport.z is ignored.
    const Vec3 through = ViewportToWorldPoint({viewport.x, viewport.y, 1.0f});
    return {origin, (through - origin).Normalized()};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

Camera* Camera::Main()
{
    World* world = World::TryCurrent();
    // Null without a current world or a camera system in it.
    CameraSystem* system = world ? world->FindSystem<CameraSystem>() : nullptr;
    return system ? system->MainCamera() : nullptr;
}

void Camera::OnEnable() { GetObject().GetWorld().System<CameraSystem>().AddCamera(*this); }

void Camera::OnDisable()
{
    if (CameraSystem* s = GetObject().GetWorld().FindSystem<CameraSystem>())
        s->RemoveCamera(*this);
}

} // namespace engine
