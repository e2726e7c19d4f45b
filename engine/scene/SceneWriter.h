#pragma once
// Writes a scene of the world back into the scene file format (the inverse of
// SceneDocument + SceneBuilder): its objects with their placement and
// hierarchy, their components, and every authored field whose value differs
// from the class's default, with references inside the scene as file-local
// ids and data assets and templates by path. Reading the written file builds
// the same scene again, and writing that gives the same text.
//
// Authoring tools read a file, change the scene and write it back; the ids
// the file had are kept (SceneWriter::IdsFromBuild), new objects and
// components get fresh ones above them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/SceneDocument.h"

namespace engine {

class Scene;
class SceneObject;

// File-local ids to keep, by the handle of the object or component built from them.
using SceneIds = std::map<ObjectHandle, int64_t>;

struct SceneWriteOptions {
    SceneIds ids;
    // A scene file names no guid in a template: set for templates.
    bool dropGuids = false;
};

class SceneWriter {
public:
    // The scene's objects in file form. A reference the file cannot hold (to
    // an object of another scene, say) is written as null and reported in
    // `problems` with its place.
    static std::string Write(const Scene& scene, const SceneWriteOptions& options,
                             std::vector<SceneFileError>& problems);
    // The same for the tree under `root` (a template file: one root object).
    static std::string WriteTree(const SceneObject& root, const SceneWriteOptions& options,
                                 std::vector<SceneFileError>& problems);

    // The ids of `document`'s entries, matched to the objects and components
    // that SceneBuilder made of it into `scene` (which must hold nothing
    // else): the builder creates them in file order.
    static SceneIds IdsFromBuild(const SceneDocument& document, const Scene& scene);
};

} // namespace engine
