#pragma once
// Turns a virtual camera by a fixed yaw to one side when its target drifts
// near the left or right edge of the view. Coming back into the band does not
// turn it back.

#include "engine/core/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class SceneObject;
} // namespace engine

class CameraPointer : public engine::Component {
    ENGINE_OBJECT(CameraPointer)
public:
    // The pure rule: -1 turn left, +1 turn right, 0 leave the rotation alone,
    // for a horizontal viewport coordinate.
    static int SideFor(double viewportX);

    void OnFirstFrame() override;
    void OnLateFrame() override;

    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::SceneObject> virtualCamera; // the object turned
    engine::Ref<engine::SceneObject> target;        // the watched object
    float rotation = 15.0f;                         // yaw toward the side, degrees
    engine::Quat camStartRotation;

private:
    void TurnToTarget();
};
