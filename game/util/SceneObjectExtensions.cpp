/*
 * Walks an object tree by recursion, treating each object before its children; a null object ends
 * the walk at once.
 */
#include "game/util/SceneObjectExtensions.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

using engine::SceneObject;
using engine::Transform;

void SceneObjectExtensions::SetLayerRecursively(SceneObject* obj, int newLayer)
{
    if (!obj)
        return;
    obj->SetLayer(newLayer);
    for (Transform* child : obj->GetTransform().Children())
        SetLayerRecursively(&child->GetObject(), newLayer);
}

void SceneObjectExtensions::SetTagRecursively(SceneObject* obj, std::string_view newTag)
{
    if (!obj)
        return;
    // The setter is given a string built from the view, which need not be zero-terminated.
    obj->SetTag(std::string(newTag));
    for (Transform* child : obj->GetTransform().Children())
        SetTagRecursively(&child->GetObject(), newTag);
}

SceneObject* SceneObjectExtensions::FindChildByTagRecursively(SceneObject* obj, std::string_view tag)
{
    if (!obj)
        return nullptr;
    if (obj->CompareTag(tag))
        return obj;
    // The first hit returns straight up through each level, so later siblings are not visited.
    for (Transform* child : obj->GetTransform().Children())
        if (SceneObject* found = FindChildByTagRecursively(&child->GetObject(), tag))
            return found;
    return nullptr;
}
