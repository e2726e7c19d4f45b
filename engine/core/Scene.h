#pragma once
// A scene of the world: a named group of objects loaded and unloaded together.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class World;

class Scene {
public:
    Scene(World& world, uint32_t id, std::string name) : world(world), id(id), name(std::move(name)) {}
    Scene(const Scene&) = delete;

    uint32_t Id() const { return id; }
    const std::string& Name() const { return name; }
    const std::string& Path() const { return path; }
    void SetPath(std::string p) { path = std::move(p); }
    // Index in the build's list of scenes; -1 when it is not in the list.
    int BuildIndex() const { return buildIndex; }
    void SetBuildIndex(int index) { buildIndex = index; }
    // Finished loading: its objects have come to life.
    bool IsLoaded() const { return loaded; }
    // A world without an active scene takes the first scene that finishes loading.
    void SetLoaded(bool l);
    // The scene that holds objects surviving loads and unloads.
    bool IsPersistent() const { return persistent; }
    // False once the scene has been unloaded, and always for a template store.
    bool IsValid() const { return valid; }
    // Holds template objects: they never come to life and are not in any
    // valid scene; instantiating copies them into a real scene.
    bool IsTemplateStore() const { return templateStore; }
    World& GetWorld() const { return world; }

    // Objects without a parent, in creation order.
    std::vector<SceneObject*> RootObjects() const;
    size_t ObjectCount() const;

private:
    friend class World;
    World& world;
    uint32_t id;
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool loaded = true;
    bool persistent = false;
    bool valid = true;
    bool templateStore = false;
};

} // namespace engine
