#pragma once
// Operations over an object and everything beneath it. A missing object is
// left alone (and finds nothing).

#include <string_view>

namespace engine {
class SceneObject;
}

class SceneObjectExtensions {
public:
    // The object's layer, then each child's in child order, depth first.
    static void SetLayerRecursively(engine::SceneObject* obj, int newLayer);
    static void SetTagRecursively(engine::SceneObject* obj, std::string_view newTag);
    // The object itself if it has `tag`, else the first match searching each
    // child in order, depth first (pre-order); null without one.
    static engine::SceneObject* FindChildByTagRecursively(engine::SceneObject* obj, std::string_view tag);
};
