/*
 * Picks the main camera and the winning virtual camera from its component lists, and once a frame
 * updates the shots and then the brains.
 */
#include "engine/camera/CameraSystem.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/SceneObject.h"

namespace engine {

Camera* CameraSystem::MainCamera() const
{
    for (Camera* c : cameras.Items())
        if (c && c->IsActiveAndEnabled() && c->GetObject().CompareTag("MainCamera"))
            return c;
    return nullptr;
}

VirtualCamera* CameraSystem::BestVirtualCamera() const
{
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : virtualCameras.Items()) {
        if (!v || !v->IsActiveAndEnabled())
            continue;
        // The later activation wins a tie: of two shots at priority 10, order 7 beats order 3.
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->ActivationOrder() > best->ActivationOrder()))
            best = v;
    }
    return best;
}

void CameraSystem::OnAfterLateFrame(World&)
{
    const float dt = world.time.deltaTime;
    // Shots move first, so that the brains copy this frame's placement and not the last one's.
    virtualCameras.ForEach([dt](VirtualCamera& v) { v.UpdateShot(dt); });
    brains.ForEach([dt](CameraBrain& b) { b.Evaluate(dt); });
}

} // namespace engine
