#include "game/mining/MovementButton.h"

#include "game/mining/PlayerMovement.h"

ENGINE_DEFINE_TYPE(MovementButton, ServiceDependencyBehaviour<MovementButton>)
{
    t.Field<&MovementButton::dPlayerMovement>("dPlayerMovement").Dependency();
    t.Method<&MovementButton::OnPointerDown>("OnPointerDown");
    t.Method<&MovementButton::OnPointerUp>("OnPointerUp");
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
