#pragma once
// The cameras of a world: which one is the main camera, and, every frame
// after the after-update steps, the virtual cameras' following and aiming
// followed by the brains taking their shots.

#include <cstdint>

#include "engine/anim/ComponentList.h"
#include "engine/core/World.h"

namespace engine {

class Camera;
class CameraBrain;
class VirtualCamera;

class CameraSystem : public WorldSystem {
public:
    explicit CameraSystem(World& world) : world(world) {}

    void AddCamera(Camera& camera) { cameras.Add(&camera); }
    void RemoveCamera(Camera& camera) { cameras.Remove(&camera); }
    void AddVirtualCamera(VirtualCamera& cam) { virtualCameras.Add(&cam); }
    void RemoveVirtualCamera(VirtualCamera& cam) { virtualCameras.Remove(&cam); }
    void AddBrain(CameraBrain& brain) { brains.Add(&brain); }
    void RemoveBrain(CameraBrain& brain) { brains.Remove(&brain); }
    uint64_t NextActivationOrder() { return ++activations; }

    Camera* MainCamera() const;
    // Highest priority; among equals the one enabled last.
    VirtualCamera* BestVirtualCamera() const;

    void OnAfterLateFrame(World&) override;

private:
    World& world;
    ComponentList<Camera> cameras;
    ComponentList<VirtualCamera> virtualCameras;
    ComponentList<CameraBrain> brains;
    uint64_t activations = 0;
};

} // namespace engine
