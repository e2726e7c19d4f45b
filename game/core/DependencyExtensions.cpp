/*
 * Switches a component off and logs it when its dependency is null; otherwise does nothing.
 */
#include "game/core/DependencyExtensions.h"

#include "game/core/ObjectExtensions.h"

void DependencyExtensions::AssignDependency(engine::Component& behaviour, const engine::Object* dependency)
{
    if (dependency)
        return;
    behaviour.SetEnabled(false);
    ObjectExtensions::Log("Dependency could not be found", &behaviour);
}
