/*
 * Registers gameManager as an injected field whose hook is found by name, so both hook strings
 * must match.
 */
#include "game/core/DependencyBehaviour.h"

#include "game/flow/GameManager.h"

ENGINE_DEFINE_TYPE(DependencyBehaviour, Korvo::DependencyBehaviour)
{
    t.Field<&DependencyBehaviour::gameManager>("gameManager").Dependency("OnReassignedGameManager").Hidden();
    t.Method<&DependencyBehaviour::OnReassignedGameManager>("OnReassignedGameManager");
}
