#include "game/mining/MovementButton.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/mining/PlayerMovement.h"

using namespace engine;

ENGINE_DEFINE_TYPE(MovementButton, ServiceDependencyBehaviour<MovementButton>)
{
    t.Field<&MovementButton::dPlayerMovement>("dPlayerMovement").Dependency();
    t.Method<static_cast<void (MovementButton::*)()>(&MovementButton::OnPointerDown)>("OnPointerDown");
    t.Method<static_cast<void (MovementButton::*)()>(&MovementButton::OnPointerUp)>("OnPointerUp");
}

void MovementButton::OnPointerDown()
{
    if (PlayerMovement* movement = dPlayerMovement.Get())
        movement->Move();
}

void MovementButton::OnPointerUp()
{
    if (PlayerMovement* movement = dPlayerMovement.Get())
        movement->Stop();
}

void MovementButton::SetHold(bool& which, bool held)
{
    const bool before = IsHeld();
    which = held;
    if (!before && IsHeld())
        OnPointerDown();
    else if (before && !IsHeld())
        OnPointerUp();
}

void MovementButton::OnPointerDown(const PointerEventData&) { SetHold(pointerHeld, true); }

void MovementButton::OnPointerUp(const PointerEventData&) { SetHold(pointerHeld, false); }

void MovementButton::OnCreate()
{
    // The pointer's release comes through the UI; the space bar's is ours.
    releaseAllSubscription = Input::Of(GetObject().GetWorld()).OnReleasedAll.Subscribe(
        [this] { SetHold(keyHeld, false); }, this);
}

void MovementButton::OnFrame()
{
    const Input& input = Input::Of(GetObject().GetWorld());
    if (input.GetKeyDown(Key::Space) && !Covered())
        SetHold(keyHeld, true);
    if (keyHeld && !input.GetKey(Key::Space))
        SetHold(keyHeld, false);
}

bool MovementButton::Covered() const
{
    const auto* rect = GetComponent<RectTransform>();
    const UiSystem* ui = GetObject().GetWorld().FindSystem<UiSystem>();
    if (!rect || !ui)
        return false;
    Vec2 corners[4];
    rect->GetScreenCorners(corners);
    const Vec2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    const SceneObject* hit = ui->Raycast(centre);
    if (!hit)
        return false;
    for (const Transform* t = &hit->GetTransform(); t; t = t->Parent())
        if (&t->GetObject() == &GetObject())
            return false;
    return true;
}

void MovementButton::OnDisable()
{
    // A hidden button must not leave the miner running.
    SetHold(keyHeld, false);
    SetHold(pointerHeld, false);
}

void MovementButton::OnDependencyReassigned(Korvo::IDependencyService* newService)
{
    // A restart brings a new miner while the finger (or the space bar) is
    // still down: he has seen no press, so he is told now.
    if (IsHeld() && newService && newService == dynamic_cast<Korvo::IDependencyService*>(dPlayerMovement.Get()))
        OnPointerDown();
}

void MovementButton::OnDestroy()
{
    // Find, not make: the world may be tearing its systems down.
    if (Input* input = GetObject().GetWorld().FindSystem<Input>())
        input->OnReleasedAll.Unsubscribe(releaseAllSubscription);
}
