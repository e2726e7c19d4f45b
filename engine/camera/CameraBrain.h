#pragma once
// Puts its camera where the live virtual camera of highest priority stands
// (see VirtualCamera), every frame after the after-update steps and after the
// virtual cameras have moved. With no live virtual camera the camera is left
// alone, so gameplay or tweens can move it; while one is live, the brain's
// placement wins over anything written to the camera object earlier in the
// frame.
//
// A change of shot cuts, or with `blendTime` above zero blends from where the
// camera stood to the new shot over that many seconds (smoothstep, position
// and rotation). The field of view goes to a Camera on the same object.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public Component {
    ENGINE_OBJECT(CameraBrain)
public:
    // The shot taken in the last evaluation; null when none was live.
    VirtualCamera* ActiveVirtualCamera() const { return active.Get(); }
    bool IsBlending() const { return blending; }
    // One frame (the frame calls this).
    void Evaluate(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

    float blendTime = 0.0f; // seconds; 0 cuts

private:
    Ref<VirtualCamera> active;
    bool blending = false;
    float blendElapsed = 0.0f;
    Vec3 blendFromPosition;
    Quat blendFromRotation;
    float blendFromFov = 60.0f;
};

} // namespace engine
