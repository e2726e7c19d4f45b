#include "engine/scene/SceneTemplate.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneBuilder.h"

namespace engine {

namespace {

// By resolved file, so that templates of different content folders never mix.
std::map<std::string, std::unique_ptr<SceneTemplate>>& Cache()
{
    static std::map<std::string, std::unique_ptr<SceneTemplate>> cache;
    return cache;
}

SceneBuildOptions CopyOptions(Scene* scene, Transform* parent)
{
    SceneBuildOptions options;
    options.scene = scene;
    options.parent = parent;
    options.dropGuids = true;
    return options;
}

} // namespace

namespace {
std::map<std::string, SceneTemplate::FileSource>& FileKinds()
{
    static std::map<std::string, SceneTemplate::FileSource> kinds;
    return kinds;
}
} // namespace

void SceneTemplate::AddFileKind(std::string extension, FileSource source)
{
    FileKinds()[std::move(extension)] = std::move(source);
}

const SceneTemplate* SceneTemplate::Load(std::string_view path, std::string& error)
{
    std::string why;
    const std::filesystem::path file = AssetPaths::Resolve(path, why);
    if (file.empty()) {
        error = std::string(path) + ": " + why;
        return nullptr;
    }
    const std::string key = file.lexically_normal().string();
    if (auto it = Cache().find(key); it != Cache().end())
        return it->second.get();

    SceneFileError fe;
    std::shared_ptr<const SceneDocument> doc;
    if (auto kind = FileKinds().find(file.extension().string()); kind != FileKinds().end()) {
        const std::string text = kind->second(path, error);
        if (text.empty())
            return nullptr;
        doc = SceneDocument::Parse(text, std::string(path), SceneDocument::Kind::Template, fe);
    } else {
        doc = SceneDocument::ReadResolved(file.string(), std::string(path), SceneDocument::Kind::Template, fe);
    }
    if (!doc) {
        error = fe.Message();
        return nullptr;
    }
    // A template naming itself (a gem that spawns gems) must find itself in
    // the cache while its values are checked.
    auto t = std::make_unique<SceneTemplate>();
    t->path = std::string(path);
    t->document = doc;
    SceneTemplate* raw = t.get();
    Cache()[key] = std::move(t);
    // Checked once, and what its copies show (models, sprites, glyphs) read
    // now, so that the first copy made in play reads no file.
    SceneBuildOptions check = CopyOptions(nullptr, nullptr);
    check.preload = true;
    if (!SceneBuilder::Check(*doc, check, fe)) {
        Cache().erase(key);
        error = fe.Message();
        return nullptr;
    }
    for (const SceneObjectEntry& o : doc->Objects())
        for (const SceneComponentEntry& c : o.components)
            if (c.fields && c.fields->contains("guid"))
                Log::Warning("{}: {}/fields/guid: a template carries no guid; its copies are left without one", path,
                             c.where);
    return raw;
}

void SceneTemplate::InstallResolver()
{
    SetTemplateResolver([](const std::string& path, std::string& error) { return Load(path, error); });
}

void SceneTemplate::UnloadAll() { Cache().clear(); }

SceneObject* SceneTemplate::Instantiate(Scene* scene) const { return Build(scene, nullptr); }

SceneObject* SceneTemplate::Instantiate(Transform& parent) const { return Build(nullptr, &parent); }

SceneObject* SceneTemplate::Instantiate(Vec3 position, Quat rotation, Transform* parent) const
{
    World& world = World::Current();
    // Place the root before anything of the copy runs: the batch holds every
    // creation step until the placement is done.
    SceneObject* root = nullptr;
    {
        World::ActivationBatch batch(world);
        root = Build(nullptr, parent);
        if (root)
            root->GetTransform().SetPositionAndRotation(position, rotation);
    }
    return root;
}

SceneObject* SceneTemplate::Build(Scene* scene, Transform* parent) const
{
    World& world = World::Current();
    std::vector<SceneObject*> roots;
    SceneFileError fe;
    bool ok = false;
    {
        World::ActivationBatch batch(world);
        ok = SceneBuilder::Build(*document, world, CopyOptions(scene, parent), roots, fe);
    }
    if (!ok) {
        Log::Error("The template could not be copied: {}", fe.Message());
        return nullptr;
    }
    return roots.front();
}

} // namespace engine
