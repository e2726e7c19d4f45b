#pragma once
// The framework's pointer reader: raises pressed, held (per frame and per
// physics step) and released events for the primary pointer, and measures how
// many screen pixels one world unit spans. The game itself does not use it.
//
// It reads the engine's Input: all pointers (mouse and fingers) count as one
// primary button, held from the first press while none is held to the moment
// the last one lifts; its position is that of the pointer that went down
// first. When the app goes away, the release is raised at once, before the
// pause reaches anyone.

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "game/core/PersistentBehaviour.h"

class UserInput : public PersistentBehaviour<UserInput> {
    ENGINE_OBJECT(UserInput)
public:
    float GetPPU() const { return ppu; }
    bool IsMousePressed() const;
    // Pointer position now minus its position at the last press, in pixels.
    engine::Vec3 GetMouseDelta() const;
    // The same in world units.
    engine::Vec3 GetMouseDeltaWithPPU() const;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;

    int countPPUForPixelCount = 100; // screen distance used for the measurement
    int worldPointCastDepth = 10;    // distance in front of the camera of the measurement
    float ppu = 0.0f;                // pixels per world unit
    engine::Event<> OnPointerDownEvent;
    engine::Event<> OnPointerStayEvent;
    engine::Event<> OnPointerStayFixedEvent;
    engine::Event<> OnPointerUpEvent;
    engine::Vec3 mouseDownPoint;

private:
    engine::Vec3 ScreenToWorld(engine::Vec3 screenPoint);
    engine::Vec3 ScreenToWorld(float x, float y, float z) { return ScreenToWorld(engine::Vec3{x, y, z}); }
    void PointerDown();
    void PointerStay() {}
    void PointerUp() {}
    // The pointer the primary button follows, if any is down or just lifted.
    const engine::PointerState* Primary() const;
    void ReleaseNow();

    int primaryId = -1;      // pointer id the button follows; -1 while up
    bool buttonHeld = false; // between the pressed and the released event
    engine::Vec3 lastPosition;
    engine::SubscriptionId releaseAllSubscription = 0;
};
