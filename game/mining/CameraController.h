#pragma once
// Keeps a camera object at a fixed offset from the miner, smoothing its
// motion, every frame after all frame updates.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/core/ServiceDependencyBehaviour.h"

namespace engine {
class Camera;
class SceneObject;
class VirtualCamera;
} // namespace engine

class CameraController : public ServiceDependencyBehaviour<CameraController> {
    ENGINE_OBJECT(CameraController)
public:
    engine::VirtualCamera* GetCamera() const;
    engine::Camera* GetActualCamera() const;
    engine::Vec3 GetOffset() const { return offSet; }

    void OnFirstFrame() override;
    void OnLateFrame() override;

    engine::Ref<engine::VirtualCamera> cam;
    engine::Ref<engine::SceneObject> targetTransform; // the followed object
    engine::Ref<engine::Camera> mainCam;
    float smoothTime = 0.3f;
    engine::Vec3 velocity; // smoothing state
    engine::Vec3 offSet;   // from the target to this object

private:
    void FollowTarget();
};
