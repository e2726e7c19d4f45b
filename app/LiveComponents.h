#pragma once
// The components of the scenes being played: a loaded scene of the build,
// not a template's store. A restart replaces the gameplay scene, so whoever
// drives the game from outside (the bot, the browser's page, tests) finds
// what it needs again through these rather than keeping it.

#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace app {

inline bool IsPlayedScene(const engine::Scene* scene)
{
    return scene && scene->IsValid() && scene->IsLoaded() && !scene->IsTemplateStore();
}

// The first component of type T in a played scene, switched on or off
// (with `activeOnly`, only one whose object is active in its hierarchy);
// null when there is none.
template <class T>
T* FindLive(engine::World& world, bool activeOnly = false)
{
    std::vector<T*> found;
    world.FindComponents(found, false);
    for (T* c : found)
        if (IsPlayedScene(c->GetObject().GetScene()) && (!activeOnly || c->GetObject().ActiveInHierarchy()))
            return c;
    return nullptr;
}

} // namespace app
