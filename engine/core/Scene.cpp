/*
 * Works out a scene's contents by scanning the world's object list on request, leaving out objects
 * that are being destroyed.
 */
#include "engine/core/Scene.h"

#include "engine/core/World.h"

namespace engine {

void Scene::SetLoaded(bool l)
{
    loaded = l;
    // Passing false only clears the flag; the world's active scene stays as it is.
    if (loaded && valid && !persistent && !templateStore && !world.ActiveScene())
        world.SetActiveScene(this);
}

std::vector<SceneObject*> Scene::RootObjects() const
{
    std::vector<SceneObject*> roots;
    for (const auto& o : world.Objects())
        if (o->GetScene() == this && !o->GetTransform().Parent() && !o->IsDestroying())
            roots.push_back(o.get());
    return roots;
}

size_t Scene::ObjectCount() const
{
    size_t n = 0;
    for (const auto& o : world.Objects())
        n += (o->GetScene() == this && !o->IsDestroying()) ? 1 : 0;
    return n;
}

} // namespace engine
