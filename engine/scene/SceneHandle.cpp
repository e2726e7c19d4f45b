/*
 * Keeps only a scene's id and looks the scene up in the current world on each call, so a handle
 * never holds a pointer that could dangle. Id 0 is the empty handle.
 */
#include "engine/scene/SceneHandle.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

namespace {
const std::string& Empty()
{
    // Static, because Name and Path return references that must outlive the call.
    static const std::string empty;
    return empty;
}
} // namespace

SceneHandle::SceneHandle(const Scene* scene) : id(scene ? scene->Id() : 0) {}

Scene* SceneHandle::Get() const
{
    // Without a current world every handle resolves to null.
    World* world = World::TryCurrent();
    return id != 0 && world ? world->FindScene(id) : nullptr;
}

bool SceneHandle::IsValid() const
{
    const Scene* s = Get();
    return s && s->IsValid();
}

bool SceneHandle::IsLoaded() const
{
    const Scene* s = Get();
    return s && s->IsValid() && s->IsLoaded();
}

const std::string& SceneHandle::Name() const
{
    const Scene* s = Get();
    return s ? s->Name() : Empty();
}

const std::string& SceneHandle::Path() const
{
    const Scene* s = Get();
    return s ? s->Path() : Empty();
}

int SceneHandle::BuildIndex() const
{
    const Scene* s = Get();
    return s ? s->BuildIndex() : -1;
}

} // namespace engine
