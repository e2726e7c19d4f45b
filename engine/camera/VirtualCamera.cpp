/*
 * Moves and turns a shot's own object by its two optional targets. UpdateShot places the object
 * first and aims it second, carrying the smoothing velocity from frame to frame. OnEnable and
 * OnDisable keep the shot in the CameraSystem's list, which is where it competes for the camera.
 */
#include "engine/camera/VirtualCamera.h"

#include <limits>

#include "engine/camera/CameraSystem.h"
#include "engine/camera/SmoothDamp.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_DEFINE_TYPE(VirtualCamera, Component)
{
    t.Field<&VirtualCamera::follow>("follow");
    t.Field<&VirtualCamera::lookAt>("lookAt");
    t.Field<&VirtualCamera::followOffset>("followOffset");
    t.Field<&VirtualCamera::lookAtOffset>("lookAtOffset");
    t.Field<&VirtualCamera::followSmoothTime>("followSmoothTime");
    t.Field<&VirtualCamera::priority>("priority");
    t.Field<&VirtualCamera::fieldOfView>("fieldOfView");
}

void VirtualCamera::UpdateShot(float deltaTime)
{
    Transform& tr = GetTransform();
    if (SceneObject* target = follow.Get()) {
        const Vec3 goal = target->GetTransform().Position() + followOffset;
        if (followSmoothTime > 0.0f)
            tr.SetPosition(SmoothDamp(tr.Position(), goal, velocity, followSmoothTime,
                                      std::numeric_limits<float>::infinity(), deltaTime));
        else
            tr.SetPosition(goal);
    }
    if (SceneObject* target = lookAt.Get()) {
        // Measured from the position just set, so the aim fits this frame's placement.
        const Vec3 dir = target->GetTransform().Position() + lookAtOffset - tr.Position();
        // Closer than about 0.00001 units there is no usable direction, so the rotation stays as
        // it was.
        if (dir.SqrLength() > 1e-10f)
            tr.SetRotation(Quat::LookRotation(dir, Vec3::Up()));
    }
}

void VirtualCamera::OnEnable()
{
    CameraSystem& system = GetObject().GetWorld().System<CameraSystem>();
    // A new number on every enable puts a shot that is switched on again ahead of its equals.
    activationOrder = system.NextActivationOrder();
    system.AddVirtualCamera(*this);
}

void VirtualCamera::OnDisable()
{
    if (CameraSystem* s = GetObject().GetWorld().FindSystem<CameraSystem>())
        s->RemoveVirtualCamera(*this);
}

} // namespace engine
