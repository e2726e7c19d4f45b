#pragma once
// A perspective camera at its object's placement, looking along its forward
// (+Z) with its up (+Y); the object's scale plays no part.
//
// Spaces, as gameplay sees them:
// - viewport: x and y from 0 (left, bottom) to 1 (right, top) over the view;
// - screen: the same in pixels of the Screen, (0, 0) at the bottom left;
// - in both, z is the distance in world units in front of the camera, along
//   its forward axis. A point behind the camera gets a negative z (and
//   mirrored x, y); a point in the camera's own plane is treated as a tiny
//   distance in front.
// `fieldOfView` is vertical, in degrees; the aspect is the screen's width
// over its height. Converting a point to a space and back gives the point
// again (to float precision).

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    ENGINE_OBJECT(Camera)
public:
    // The first enabled camera, in enable order, on an active object tagged
    // "MainCamera"; null when there is none.
    static Camera* Main();

    float Aspect() const;
    int PixelWidth() const;
    int PixelHeight() const;

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    // From the camera's position through the point, for picking.
    Ray ViewportPointToRay(Vec3 viewport) const;
    Ray ScreenPointToRay(Vec3 screen) const;

    void OnEnable() override;
    void OnDisable() override;

    float fieldOfView = 60.0f;     // vertical, degrees
    float nearClipPlane = 0.3f;    // world units; for drawing
    float farClipPlane = 1000.0f;  // world units; for drawing
};

} // namespace engine
