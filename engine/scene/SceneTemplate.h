#pragma once
// A template: a tree of objects kept as a checked file, copied into a scene on
// demand. A template is not in any scene itself, so nothing of it ever runs;
// each copy is new objects whose references inside the tree point at the copy.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/scene/SceneDocument.h"

namespace engine {

class Scene;
class Transform;

class SceneTemplate {
public:
    // The template at `path` (inside the content folder, e.g.
    // "templates/Gem.json"), read and checked once and kept for the run. Null,
    // and `error` naming the file, the place and what is wrong, for a refused one.
    static const SceneTemplate* Load(std::string_view path, std::string& error);
    // Lets data assets and scene files name templates ({"template": ...}).
    static void InstallResolver();
    // Forgets every template (tests that switch content). Every TemplateRef
    // read so far dangles afterwards.
    static void UnloadAll();
    // Another kind of file that reads as a template (model files: ".glb"):
    // `source` turns the file at a content path into the text of a template
    // document, or returns an empty text with `error` set.
    using FileSource = std::function<std::string(std::string_view path, std::string& error)>;
    static void AddFileKind(std::string extension, FileSource source);

    const std::string& Path() const { return path; }
    const SceneDocument& Document() const { return *document; }

    // A copy of the whole tree in `scene` (the active scene when null); its
    // components come to life together, in execution-priority order, before
    // this returns (or with the activation batch the caller holds open).
    // Null, and an error logged, if the copy cannot be built.
    SceneObject* Instantiate(Scene* scene = nullptr) const;
    // Under `parent`, keeping the template root's local placement.
    SceneObject* Instantiate(Transform& parent) const;
    // At a world position and rotation, under `parent` when given.
    SceneObject* Instantiate(Vec3 position, Quat rotation, Transform* parent = nullptr) const;

private:
    SceneObject* Build(Scene* scene, Transform* parent) const;

    std::string path;
    std::shared_ptr<const SceneDocument> document;
};

// The copy's root component of the reference's class (null if the copy failed).
template <class T>
T* Instantiate(const TemplateOf<T>& ref, Vec3 position, Quat rotation, Transform* parent = nullptr)
{
    if (!ref.asset)
        return nullptr;
    SceneObject* root = ref.asset->Instantiate(position, rotation, parent);
    return root ? root->GetComponent<T>() : nullptr;
}

} // namespace engine
