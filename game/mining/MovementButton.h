#pragma once
// The on-screen movement control: pressed, the miner runs; released, he
// stops. The UI delivers the pointer's press and release (the release comes
// even when the pointer has slid off the button, and when the app goes
// away); on a desktop the space bar holds it too, as a finger on its centre
// would: not while something else on the UI covers that point (the start
// panel). Pointer and space bar together count as one hold: the miner stops
// when the last one lets go. A hold that lasts through a restart runs the
// new miner too.

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "game/core/ServiceDependencyBehaviour.h"

class PlayerMovement;

class MovementButton : public ServiceDependencyBehaviour<MovementButton>, public engine::PointerHandler {
    ENGINE_OBJECT(MovementButton)
public:
    void OnPointerDown();
    void OnPointerUp();
    bool IsHeld() const { return pointerHeld || keyHeld; }

    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;

    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnDependencyReassigned(Korvo::IDependencyService* newService) override;

    engine::Ref<PlayerMovement> dPlayerMovement; // dependency

private:
    void SetHold(bool& which, bool held);
    // Another element takes a pointer at the button's centre.
    bool Covered() const;

    bool pointerHeld = false;
    bool keyHeld = false;
    engine::SubscriptionId releaseAllSubscription = 0;
};
