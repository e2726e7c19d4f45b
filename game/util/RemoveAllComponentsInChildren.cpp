/*
 * Lists the components of an object's whole subtree, then destroys them back to front through
 * handles.
 */
#include "game/util/RemoveAllComponentsInChildren.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using namespace engine;

ENGINE_DEFINE_TYPE(RemoveAllComponentsInChildren, engine::Component)
{
    t.Method<&RemoveAllComponentsInChildren::Execute>("Execute").MethodMark(std::string("ContextMenu:") + MENU_NAME);
}

void RemoveAllComponentsInChildren::Execute()
{
    std::vector<Component*> found;
    GetObject().GetComponentsInChildren(found, true);
    // Handles, not pointers: a component's destroy step may take others with it.
    std::vector<Ref<Component>> targets(found.rbegin(), found.rend());
    // This component is among the targets, so the loop works on locals alone; a handle that reads
    // empty is skipped.
    for (const Ref<Component>& target : targets)
        if (Component* c = target.Get())
            DestroyImmediate(c);
}
