#include "game/mining/UserInput.h"

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using namespace engine;

ENGINE_DEFINE_TYPE(UserInput, PersistentBehaviour<UserInput>)
{
    t.Field<&UserInput::countPPUForPixelCount>("countPPUForPixelCount");
    t.Field<&UserInput::worldPointCastDepth>("worldPointCastDepth");
    t.Field<&UserInput::ppu>("ppu").Private().RunTime();
    t.Field<&UserInput::mouseDownPoint>("mouseDownPoint").Private().RunTime();
}

namespace {
// What the platform last reported of the primary pointer.
struct PointerReport {
    bool held = false;
    bool pressed = false;  // went down since the last frame step
    bool released = false; // went up since the last frame step
    Vec3 position;
};
PointerReport& Report()
{
    static PointerReport report;
    return report;
}
} // namespace

void UserInput::SetPointer(bool held, Vec3 screenPosition)
{
    PointerReport& r = Report();
    if (held && !r.held)
        r.pressed = true;
    if (!held && r.held)
        r.released = true;
    r.held = held;
    r.position = screenPosition;
}

// A press released again before the frame still counts as held for that frame.
bool UserInput::IsMousePressed() const { return Report().held || Report().pressed; }

Vec3 UserInput::GetMouseDelta() const { return Report().position - mouseDownPoint; }

Vec3 UserInput::GetMouseDeltaWithPPU() const
{
    return ppu > 0.0f ? GetMouseDelta() / ppu : Vec3::Zero();
}

Vec3 UserInput::ScreenToWorld(Vec3 screenPoint)
{
    // A default camera at the origin, so the measure depends only on the
    // screen and the default field of view, never on the game's camera.
    SceneObject* temp = World::Current().CreateObject("Temp Camera", GetObject().GetScene());
    Camera* camera = temp->AddComponent<Camera>();
    const Vec3 world = camera->ScreenToWorldPoint(screenPoint);
    Destroy(temp);
    return world;
}

void UserInput::OnFirstFrame()
{
    const float depth = static_cast<float>(worldPointCastDepth);
    const float span = Vec3::Distance(ScreenToWorld(0, 0, depth),
                                      ScreenToWorld(0, static_cast<float>(countPPUForPixelCount), depth));
    ppu = span > 0.0f ? static_cast<float>(countPPUForPixelCount) / span : 0.0f;
    OnPointerDownEvent.Subscribe([this] { PointerDown(); }, this);
    OnPointerStayEvent.Subscribe([this] { PointerStay(); }, this);
    OnPointerUpEvent.Subscribe([this] { PointerUp(); }, this);
}

void UserInput::PointerDown() { mouseDownPoint = Report().position; }

void UserInput::OnFrame()
{
    PointerReport& r = Report();
    const bool pressed = r.pressed;
    const bool released = r.released;
    r.pressed = false;
    r.released = false;
    if (pressed)
        OnPointerDownEvent.Invoke();
    if (r.held || pressed)
        OnPointerStayEvent.Invoke();
    if (released)
        OnPointerUpEvent.Invoke();
}

void UserInput::OnPhysicsStep()
{
    if (IsMousePressed())
        OnPointerStayFixedEvent.Invoke();
}
