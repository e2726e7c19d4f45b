/*
 * Remembers the turned object's rotation on the first frame, then checks in each late frame where
 * the watched object appears across the view and yaws to that side. All three references are
 * needed; if one is empty, nothing turns.
 */
#include "game/mining/CameraPointer.h"

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"

using namespace engine;

ENGINE_DEFINE_TYPE(CameraPointer, engine::Component)
{
    t.Field<&CameraPointer::cam>("cam");
    t.Field<&CameraPointer::virtualCamera>("virtualCamera");
    t.Field<&CameraPointer::target>("target");
    t.Field<&CameraPointer::rotation>("rotation");
    t.Field<&CameraPointer::camStartRotation>("camStartRotation").Private().RunTime();
}

int CameraPointer::SideFor(double viewportX)
{
    // The band is not symmetric and includes its ends: 0.95 gives 1, 0.1 gives -1, and both 0.2
    // and 0.9 give 0.
    if (viewportX > 0.9)
        return 1;
    if (viewportX < 0.2)
        return -1;
    return 0;
}

void CameraPointer::OnFirstFrame()
{
    if (SceneObject* turned = virtualCamera.Get())
        camStartRotation = turned->GetTransform().Rotation();
}

void CameraPointer::OnLateFrame() { TurnToTarget(); }

void CameraPointer::TurnToTarget()
{
    Camera* view = cam.Get();
    SceneObject* turned = virtualCamera.Get();
    SceneObject* watched = target.Get();
    if (!view || !turned || !watched)
        return;
    const double v = static_cast<double>(view->WorldToViewportPoint(watched->GetTransform().Position()).x);
    const int side = SideFor(v);
    // Built from the starting rotation, not the current one, so repeated frames on one side do not
    // add up: with 15 degrees, side -1 is a yaw of -15 however long it lasts.
    if (side != 0)
        turned->GetTransform().SetRotation(camStartRotation * Quat::Euler(0, rotation * static_cast<float>(side), 0));
}
