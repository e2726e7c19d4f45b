#pragma once
// The framework's pointer reader: raises pressed, held (per frame and per
// physics step) and released events for the primary pointer, and measures how
// many screen pixels one world unit spans. The game itself does not use it.
//
// Until the engine reads touches itself, the platform layer (the window, or a
// headless run's scripted input) reports the pointer through SetPointer
// before each frame.

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/core/PersistentBehaviour.h"

class UserInput : public PersistentBehaviour<UserInput> {
    ENGINE_OBJECT(UserInput)
public:
    // The primary pointer as the platform sees it now (screen pixels); a
    // press and a release between two frames both reach the next frame.
    static void SetPointer(bool held, engine::Vec3 screenPosition);

    float GetPPU() const { return ppu; }
    bool IsMousePressed() const;
    // Pointer position now minus its position at the last press, in pixels.
    engine::Vec3 GetMouseDelta() const;
    // The same in world units.
    engine::Vec3 GetMouseDeltaWithPPU() const;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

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
};
