/*
 * Ties a transform, a scene and a set of components into one object. The object owns its
 * components and embeds its transform, which refers back to it. The AddComponent forms end in the
 * private overload that registers the component with the world, while the lookups reach relatives
 * through the transform's links. Transform is a friend because a change of parent must also update
 * the scene and the active state of the subtree.
 */
#pragma once
// An object of a scene: name, tag, layer, active flag, placement and components.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class Component;
class Scene;
class World;

class SceneObject : public Object {
    ENGINE_OBJECT(SceneObject)
public:
    // Defined in the source file, where Component is a complete type, as destroying the owning
    // pointers needs.
    ~SceneObject() override;

    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }
    Scene* GetScene() const { return scene; }
    World& GetWorld() const { return world; }

    const std::string& Tag() const { return tag; }
    void SetTag(std::string newTag) { tag = std::move(newTag); }
    bool CompareTag(std::string_view t) const { return tag == t; }
    int Layer() const { return layer; }
    void SetLayer(int newLayer) { layer = newLayer; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool active);
    bool IsDestroying() const { return destroying; }

    // Adds a component; unless a scene is being activated as a whole, its
    // creation and enable steps run inside this call.
    template <class T>
    T* AddComponent()
    {
        auto c = std::make_unique<T>();
        c->hooks = HookMaskOf<T>();
        return static_cast<T*>(AddComponent(T::StaticType(), std::move(c)));
    }
    // By reflected class; null (and an error logged) for an abstract class.
    Component* AddComponent(const TypeInfo& type);

    // The first match in the order of adding, or null; a component of a class derived from T
    // matches too.
    template <class T>
    T* GetComponent() const
    {
        for (auto& c : components)
            if (auto* t = Cast<T>(c.get()))
                return t;
        return nullptr;
    }
    // Appends to `out` without clearing it, so results of several calls can be gathered in one
    // vector.
    template <class T>
    void GetComponents(std::vector<T*>& out) const
    {
        for (auto& c : components)
            if (auto* t = Cast<T>(c.get()))
                out.push_back(t);
    }
    // Depth first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // Starts at this object and climbs to the root, whatever the active state of the objects on
    // the way.
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class World;
    friend class Transform;
    SceneObject(World& world, Scene* scene);
    Component* AddComponent(const TypeInfo& type, std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    void SetSceneRecursive(Scene* newScene);

    // A dynamic cast, so T may also be an interface that a component implements beside its base
    // class.
    template <class T>
    static T* Cast(Component* c)
    {
        return dynamic_cast<T*>(c);
    }

    World& world;
    Scene* scene;
    Transform transform{*this};
    std::string tag = "Untagged";
    int layer = 0;
    // The object's own switch; it keeps its value while a parent is inactive.
    bool activeSelf = true;
    // True when this object and its ancestors are switched on; kept up to date by
    // UpdateActiveInHierarchy.
    bool activeInHierarchy = true;
    bool destroying = false;
    std::vector<std::unique_ptr<Component>> components;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy)
        return nullptr;
    if (T* t = GetComponent<T>())
        return t;
    for (Transform* child : transform.Children())
        if (T* t = child->GetObject().template GetComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    // An inactive object ends the search of its whole branch, since its descendants are inactive
    // as well.
    if (!includeInactive && !activeInHierarchy)
        return;
    GetComponents<T>(out);
    for (Transform* child : transform.Children())
        child->GetObject().template GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent() const
{
    for (const Transform* t = &transform; t; t = t->Parent())
        if (T* c = t->GetObject().template GetComponent<T>())
            return c;
    return nullptr;
}

} // namespace engine
