#pragma once
// Builds a checked scene or template file into the world: objects, their
// placement and hierarchy, components and their authored values, with
// references inside the file pointing at the objects just made.

#include <vector>

#include "engine/scene/SceneDocument.h"

namespace engine {

class Scene;
class SceneObject;
class Transform;
class World;

struct SceneBuildOptions {
    Scene* scene = nullptr;      // where the objects go
    Transform* parent = nullptr; // when set, the file's roots are placed under it
    // Copies of a template carry no "guid": the identifier belongs to one
    // placed instance, and copies sharing it would collide in the save document.
    bool dropGuids = false;
    // Check: each scratch component then reads the assets its copies will
    // show (Component::OnPreload); a template's load asks for it.
    bool preload = false;
};

class SceneBuilder {
public:
    // The caller holds an activation batch open around this call, so nothing
    // comes to life before the whole file has been read in. Each component's
    // OnAfterDeserialize runs after its fields are read. On failure every
    // object made here is destroyed again and `error` says what and where.
    static bool Build(const SceneDocument& document, World& world, const SceneBuildOptions& options,
                      std::vector<SceneObject*>& roots, SceneFileError& error);

    // Reads every component's fields into a scratch instance that is not in
    // the world, so that a template's values are checked when it is loaded
    // and not first when a copy is needed (and, with `preload`, what the
    // copies will show is read then too).
    static bool Check(const SceneDocument& document, const SceneBuildOptions& options, SceneFileError& error);
};

} // namespace engine
