/*
 * Turns the engine's pointer states into one button's down, stay and up events. Each frame OnFrame
 * latches the first fresh press, follows its id, raises the events in that order and hands over to
 * another held pointer when the followed one lifts. ReleaseNow ends the hold early when Input
 * reports a release of all pointers. OnFirstFrame works out ppu once, and the delta getters
 * measure from mouseDownPoint, which PointerDown sets.
 */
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
Vec3 At(const PointerState& p) { return {p.position.x, p.position.y, 0.0f}; }
} // namespace

const PointerState* UserInput::Primary() const
{
    return primaryId >= 0 ? Input::Of(GetObject().GetWorld()).FindPointer(primaryId) : nullptr;
}

// A press released again before the frame still counts as held for that frame.
bool UserInput::IsMousePressed() const
{
    if (buttonHeld)
        return true;
    for (const PointerState& p : Input::Of(GetObject().GetWorld()).Pointers())
        if (p.held || p.pressed)
            return true;
    return false;
}

Vec3 UserInput::GetMouseDelta() const
{
    const PointerState* p = Primary();
    // Once primaryId is cleared, lastPosition stands in for the pointer, so a handler of the up
    // event still gets the whole drag: down at x 100 and last seen at 340 gives 240.
    return (p ? At(*p) : lastPosition) - mouseDownPoint;
}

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

void UserInput::OnCreate()
{
    releaseAllSubscription =
        Input::Of(GetObject().GetWorld()).OnReleasedAll.Subscribe([this] { ReleaseNow(); }, this);
}

void UserInput::OnDestroy()
{
    if (Input* input = GetObject().GetWorld().FindSystem<Input>())
        input->OnReleasedAll.Unsubscribe(releaseAllSubscription);
    PersistentBehaviour<UserInput>::OnDestroy();
}

void UserInput::OnFirstFrame()
{
    const float depth = static_cast<float>(worldPointCastDepth);
    const float span = Vec3::Distance(ScreenToWorld(0, 0, depth),
                                      ScreenToWorld(0, static_cast<float>(countPPUForPixelCount), depth));
    // If 100 pixels span 2 world units, ppu is 50 and a drag of 150 pixels reads as 3 units. A
    // zero span leaves ppu at 0, for which GetMouseDeltaWithPPU returns a zero vector instead of
    // dividing.
    ppu = span > 0.0f ? static_cast<float>(countPPUForPixelCount) / span : 0.0f;
    OnPointerDownEvent.Subscribe([this] { PointerDown(); }, this);
    OnPointerStayEvent.Subscribe([this] { PointerStay(); }, this);
    OnPointerUpEvent.Subscribe([this] { PointerUp(); }, this);
}

void UserInput::PointerDown()
{
    if (const PointerState* p = Primary())
        mouseDownPoint = At(*p);
}

void UserInput::OnFrame()
{
    const Input& input = Input::Of(GetObject().GetWorld());
    bool pressed = false;
    if (!buttonHeld) {
        for (const PointerState& p : input.Pointers()) {
            if (p.pressed && !p.cancelled) {
                primaryId = p.id;
                buttonHeld = true;
                pressed = true;
                break;
            }
        }
    }
    if (!buttonHeld)
        return;
    const PointerState* primary = Primary();
    if (primary)
        lastPosition = At(*primary);
    if (pressed)
        OnPointerDownEvent.Invoke();
    // A press released within the frame still counts as held for it.
    if (pressed || input.AnyPointerHeld())
        OnPointerStayEvent.Invoke();
    // A lone tap pressed and released within one frame gets here with held false, so its down,
    // stay and up events all come from this one call.
    if (primary && primary->held)
        return;
    // The followed pointer lifted: another one still down takes over.
    for (const PointerState& p : input.Pointers()) {
        if (p.held) {
            // No new down event is raised, so mouseDownPoint stays at the first press while the
            // delta now follows this pointer.
            primaryId = p.id;
            return;
        }
    }
    buttonHeld = false;
    primaryId = -1;
    OnPointerUpEvent.Invoke();
}

void UserInput::ReleaseNow()
{
    if (!buttonHeld)
        return;
    // Cleared before the event, so handlers find the button up and the next OnFrame does not raise
    // a second release.
    buttonHeld = false;
    primaryId = -1;
    OnPointerUpEvent.Invoke();
}

void UserInput::OnPhysicsStep()
{
    if (IsMousePressed())
        OnPointerStayFixedEvent.Invoke();
}
