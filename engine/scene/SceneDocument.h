#pragma once
// A scene or template file, read and checked, ready to be built into the
// world (SceneBuilder). Reading and checking touch no world state, so the
// loader does them on its worker thread. The format is described in
// docs/scene-format.md.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace engine {

struct TypeInfo;

// What is wrong with a content file, and where.
struct SceneFileError {
    std::string file;  // relative to the content folder: "scenes/Boot.json"
    std::string where; // JSON pointer into the file; empty for the file as a whole
    std::string what;

    // "scenes/Boot.json: /objects/2/layer: expected an integer, found a string"
    std::string Message() const;
};

// A file-local id: a whole number that fits 64 bits with its sign.
bool IsSceneId(const nlohmann::json& value);

struct SceneComponentEntry {
    const TypeInfo* type = nullptr;
    bool hasId = false;
    int64_t id = 0;
    const nlohmann::json* fields = nullptr; // into the document; null without "fields"
    std::string where;                      // "/objects/3/components/1"
};

struct SceneObjectEntry {
    int64_t id = 0;
    std::string name = "New Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    int parent = -1; // index into the document's objects; a parent comes first
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
    std::vector<SceneComponentEntry> components;
    std::string where; // "/objects/3"
};

class SceneDocument {
public:
    enum class Kind { Scene, Template };

    // What a file-local id names: an object, or a component of one.
    struct IdTarget {
        int object = -1;
        int component = -1; // -1: the object itself
    };

    // `file` is the name errors give (relative to the content folder).
    static std::shared_ptr<const SceneDocument> Parse(const std::string& text, std::string file, Kind kind,
                                                      SceneFileError& error);
    // Reads `relativePath` inside the content folder.
    static std::shared_ptr<const SceneDocument> ReadFile(std::string_view relativePath, Kind kind,
                                                         SceneFileError& error);
    // As ReadFile, for a path already resolved (the loader resolves on the main
    // thread and reads on its worker).
    static std::shared_ptr<const SceneDocument> ReadResolved(const std::string& absolutePath, std::string file,
                                                             Kind kind, SceneFileError& error);

    const std::string& File() const { return file; }
    Kind GetKind() const { return kind; }
    // In file order: every parent before its children, siblings in their order.
    const std::vector<SceneObjectEntry>& Objects() const { return objects; }
    const IdTarget* FindId(int64_t id) const;

private:
    std::string file;
    Kind kind = Kind::Scene;
    std::shared_ptr<const nlohmann::json> root;
    std::vector<SceneObjectEntry> objects;
    std::unordered_map<int64_t, IdTarget> ids;
};

} // namespace engine
