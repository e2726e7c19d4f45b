/*
 * Carries active state and scene membership down an object's subtree, and attaches components. A
 * change of the own flag or of the parent leads to a walk that recomputes the effective flag and
 * tells the world about each object whose flag flipped. Components made by type or by template
 * meet in one private overload, which takes ownership and registers them with the world.
 */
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
    // Parents before children, siblings in order; an explicit stack, so a
    // hierarchy of any depth fits. The stack is the world's: a walk that a
    // hook starts works above `base` and leaves it as it found it.
    auto& stack = world.activeWalk;
    const size_t base = stack.size();
    stack.emplace_back(this, parentActive);
    while (stack.size() > base) {
        // Copied out, since the pop and later pushes would leave a reference dangling.
        const auto [o, parentOn] = stack.back();
        stack.pop_back();
        const bool now = parentOn && o->activeSelf;
        if (now != o->activeInHierarchy) {
            o->activeInHierarchy = now;
            world.OnObjectActiveChanged(*o, now);
        }
        const auto& children = o->transform.Children();
        // Pushed in reverse so the first sibling is popped first. The flag is read again instead
        // of using `now`, because a hook may have switched this object in a nested walk.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(&(*it)->GetObject(), o->activeInHierarchy);
    }
}

void SceneObject::SetSceneRecursive(Scene* newScene)
{
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->scene = newScene;
        for (Transform* child : o->transform.Children())
            stack.push_back(&child->GetObject());
    }
}

Component* SceneObject::AddComponent(const TypeInfo& type)
{
    if (!type.factory || !type.IsSubclassOf(Component::StaticType())) {
        Log::Error(this, "Cannot add a component of class {}: it is abstract or not a component", type.name);
        return nullptr;
    }
    std::unique_ptr<Component> c(static_cast<Component*>(type.factory()));
    if (!c) {
        Log::Error(this, "Cannot add a component of class {}: its class cannot make one", type.name);
        return nullptr;
    }
    // Set before registration, so the world already finds the mask in place.
    c->hooks = type.hookMask;
    return AddComponent(type, std::move(c));
}

Component* SceneObject::AddComponent(const TypeInfo&, std::unique_ptr<Component> component)
{
    Component* c = component.get();
    c->owner = this;
    // A component added under an inactive parent starts with the flag off.
    c->Set(Component::OBJECT_ACTIVE, activeInHierarchy);
    components.push_back(std::move(component));
    world.Register(c);
    return c;
}

} // namespace engine
