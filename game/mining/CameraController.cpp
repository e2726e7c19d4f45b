/*
 * Measures how far this object stands from its target on the first frame, then moves it toward the
 * target plus that distance in each late frame. The smoothing velocity is carried from one frame
 * to the next. Without a target the object stays where it is.
 */
#include "game/mining/CameraController.h"

#include <limits>

#include "engine/camera/Camera.h"
#include "engine/camera/SmoothDamp.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using namespace engine;

ENGINE_DEFINE_TYPE(CameraController, ServiceDependencyBehaviour<CameraController>)
{
    t.Field<&CameraController::cam>("cam");
    t.Field<&CameraController::targetTransform>("targetTransform");
    t.Field<&CameraController::mainCam>("mainCam");
    t.Field<&CameraController::smoothTime>("smoothTime");
    t.Field<&CameraController::velocity>("velocity").Private().RunTime();
    t.Field<&CameraController::offSet>("offSet").Private().RunTime();
}

VirtualCamera* CameraController::GetCamera() const { return cam.Get(); }
Camera* CameraController::GetActualCamera() const { return mainCam.Get(); }

void CameraController::OnFirstFrame()
{
    // The layout of the scene sets the distance: an object at height 12 over a target at height 2
    // keeps 10 above it. A target assigned later is followed with the offset held at that time.
    if (SceneObject* target = targetTransform.Get())
        offSet = GetTransform().Position() - target->GetTransform().Position();
}

void CameraController::OnLateFrame() { FollowTarget(); }

void CameraController::FollowTarget()
{
    SceneObject* target = targetTransform.Get();
    if (!target)
        return;
    const Vec3 goal = target->GetTransform().Position() + offSet;
    // The infinite limit leaves the speed uncapped, so a far target is caught up within about the
    // same smoothing time as a near one.
    GetTransform().SetPosition(SmoothDamp(GetTransform().Position(), goal, velocity, smoothTime,
                                          std::numeric_limits<float>::infinity(), GetTime().deltaTime));
}
