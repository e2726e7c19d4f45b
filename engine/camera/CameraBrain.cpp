/*
 * Moves its object onto the winning virtual camera each frame, cutting or blending when the winner
 * changes. Evaluate asks the CameraSystem for the best shot, records where the camera stands if
 * that shot is a new one, then writes placement and field of view. OnEnable and OnDisable join and
 * leave the system's list, from which Evaluate is driven.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_DEFINE_TYPE(CameraBrain, Component)
{
    t.Field<&CameraBrain::blendTime>("blendTime");
}

void CameraBrain::Evaluate(float deltaTime)
{
    CameraSystem* system = GetObject().GetWorld().FindSystem<CameraSystem>();
    VirtualCamera* shot = system ? system->BestVirtualCamera() : nullptr;
    if (!shot) {
        active = nullptr;
        blending = false;
        return;
    }
    Transform& tr = GetTransform();
    Camera* camera = GetComponent<Camera>();
    if (shot != active.Get()) {
        // The first shot ever taken is a cut: there is nothing to blend from.
        blending = blendTime > 0.0f && active.Get() != nullptr;
        blendElapsed = 0.0f;
        // The start is the camera's present state, not the old shot's, so a change of shot in
        // mid-blend carries on without a jump.
        blendFromPosition = tr.Position();
        blendFromRotation = tr.Rotation();
        blendFromFov = camera ? camera->fieldOfView : shot->fieldOfView;
        active = shot;
    }
    const Transform& target = shot->GetTransform();
    Vec3 position = target.Position();
    Quat rotation = target.Rotation();
    float fov = shot->fieldOfView;
    if (blending) {
        blendElapsed += deltaTime;
        const float t = Mathf::Clamp01(blendElapsed / blendTime);
        // Smoothstep, with no speed at either end: a t of 0.25 gives 0.0625 * 2.5 = 0.15625. The
        // end point is read afresh each frame, so a blend tracks a moving shot.
        const float s = t * t * (3.0f - 2.0f * t);
        position = Vec3::Lerp(blendFromPosition, position, s);
        rotation = Quat::Slerp(blendFromRotation, rotation, s);
        fov = Mathf::Lerp(blendFromFov, fov, s);
        if (t >= 1.0f)
            blending = false;
    }
    tr.SetPositionAndRotation(position, rotation);
    if (camera)
        camera->fieldOfView = fov;
}

void CameraBrain::OnEnable() { GetObject().GetWorld().System<CameraSystem>().AddBrain(*this); }

void CameraBrain::OnDisable()
{
    if (CameraSystem* s = GetObject().GetWorld().FindSystem<CameraSystem>())
        s->RemoveBrain(*this);
    // With no shot remembered, the first one after enabling again is a cut.
    active = nullptr;
    blending = false;
}

} // namespace engine
