#include "engine/core/SceneObject.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_DEFINE_TYPE(SceneObject, Object) {}

SceneObject::SceneObject(World& world, Scene* scene) : world(world), scene(scene) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active)
{
    if (activeSelf == active)
        return;
    activeSelf = active;
    const Transform* p = transform.Parent();
    UpdateActiveInHierarchy(p ? p->GetObject().ActiveInHierarchy() : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive)
{
    const bool now = parentActive && activeSelf;
    if (now != activeInHierarchy) {
        activeInHierarchy = now;
        world.OnObjectActiveChanged(*this, now);
    }
    for (Transform* child : transform.Children())
        child->GetObject().UpdateActiveInHierarchy(activeInHierarchy);
}

void SceneObject::SetSceneRecursive(Scene* newScene)
{
    scene = newScene;
    for (Transform* child : transform.Children())
        child->GetObject().SetSceneRecursive(newScene);
}

Component* SceneObject::AddComponent(const TypeInfo& type)
{
    if (!type.factory || !type.IsSubclassOf(Component::StaticType())) {
        Log::Error("Cannot add a component of class " + type.name + ": it is abstract or not a component", this);
        return nullptr;
    }
    std::unique_ptr<Component> c(static_cast<Component*>(type.factory()));
    c->hooks = type.hookMask;
    return AddComponent(type, std::move(c));
}

Component* SceneObject::AddComponent(const TypeInfo&, std::unique_ptr<Component> component)
{
    Component* c = component.get();
    c->owner = this;
    c->Set(Component::OBJECT_ACTIVE, activeInHierarchy);
    components.push_back(std::move(component));
    world.Register(c);
    return c;
}

} // namespace engine
