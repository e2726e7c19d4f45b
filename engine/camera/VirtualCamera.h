#pragma once
// A shot for the real camera to take: this object's placement, optionally
// driven by a followed and a watched target. Every frame after the
// after-update steps:
// - with `follow` set, the object moves to the followed object's position +
//   `followOffset` (world axes), smoothed over `followSmoothTime` seconds
//   (critically damped, see SmoothDamp; 0 follows rigidly);
// - with `lookAt` set, it turns to look at the watched object's position +
//   `lookAtOffset`, keeping world up;
// - with neither, it is left where gameplay puts it.
// A CameraBrain on the camera then takes the live virtual camera of highest
// `priority` (the one enabled last among equals) and copies its placement
// and field of view.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class VirtualCamera : public Component {
    ENGINE_OBJECT(VirtualCamera)
public:
    // One frame of following and aiming (the frame calls this).
    void UpdateShot(float deltaTime);
    // Enable order among virtual cameras, for ties of priority.
    uint64_t ActivationOrder() const { return activationOrder; }
    // Forget the carried smoothing velocity (after a cut or a teleport).
    void ResetSmoothing() { velocity = Vec3::Zero(); }

    void OnEnable() override;
    void OnDisable() override;

    Ref<SceneObject> follow;
    Ref<SceneObject> lookAt;
    Vec3 followOffset;            // world axes
    Vec3 lookAtOffset;            // world axes
    float followSmoothTime = 0.0f; // seconds; 0: rigid
    int priority = 10;
    float fieldOfView = 60.0f;    // vertical, degrees, given to the camera

private:
    Vec3 velocity;
    uint64_t activationOrder = 0;
};

} // namespace engine
