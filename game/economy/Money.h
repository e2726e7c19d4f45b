#pragma once
// A money bundle. The miner's touch credits its value (on the miner's side);
// the bundle itself switches its collider off and flies to the coin icon,
// which pops and shakes when it arrives.
//
// Public fields other components write:
//   value  ChangingArea::InstanceMoney (the bundle's coins); read by
//          PlayerController::OnTriggerEnter
//   home   ChangingArea (the pool it belongs to)

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "game/core/DependencyBehaviour.h"

namespace engine {
class BoxCollider;
class Camera;
class SceneObject;
} // namespace engine
class ChangingArea;
class UiManager;

class Money : public DependencyBehaviour {
    ENGINE_OBJECT(Money)
public:
    void OnFirstFrame() override;
    void OnTriggerEnter(engine::BoxCollider& other) override;

    engine::Ref<UiManager> dUiManager; // dependency
    int value = 0;                     // coins, set by the selling area
    engine::Ref<engine::SceneObject> moneyIcon;
    engine::Ref<engine::Camera> cam;   // replaced by the main camera at start
    engine::Ease ease = engine::Ease::OutBack;
    float flyingDuration = 3.0f;
    engine::Ref<engine::BoxCollider> collider;
    // The selling area whose pool the bundle belongs to: it goes back there
    // at the end of its flight. A bundle of no pool is destroyed then.
    engine::Ref<ChangingArea> home;

private:
    void MoveToUI();
};
