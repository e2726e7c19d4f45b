#pragma once
// A handle of a scene of the current world: what callers keep instead of a
// Scene pointer. An empty handle, or one whose scene has been unloaded, reads
// as not valid.

#include <cstdint>
#include <string>

namespace engine {

class Scene;

class SceneHandle {
public:
    SceneHandle() = default;
    explicit SceneHandle(const Scene* scene);

    // The scene in the current world, or null.
    Scene* Get() const;
    // The scene exists and has not been unloaded.
    bool IsValid() const;
    // Its objects have come to life (a scene that is still loading is valid but not loaded).
    bool IsLoaded() const;
    // Empty for an empty handle.
    const std::string& Name() const;
    const std::string& Path() const;
    // Index in the build's scene list; -1 when it is not in the list.
    int BuildIndex() const;
    uint32_t Id() const { return id; }

    bool operator==(const SceneHandle&) const = default;

private:
    uint32_t id = 0;
};

} // namespace engine
