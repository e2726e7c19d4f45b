/*
 * Keeps one current scene list in a static slot, filled from the default file when Current finds
 * it empty. Load resolves the path through AssetPaths, parses the JSON and passes each entry to
 * Add, which checks the path and the name's uniqueness. The vector gives the build order and the
 * map leads from a name to its place in it.
 */
#include "engine/scene/BuildSceneList.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetPaths.h"

namespace engine {

using nlohmann::json;

namespace {
std::unique_ptr<BuildSceneList>& Slot()
{
    static std::unique_ptr<BuildSceneList> list;
    return list;
}
} // namespace

const BuildSceneList& BuildSceneList::Current()
{
    // The slot is filled before loading, so after a failure it holds an empty list and the file is
    // not tried again until Reset. The returned reference ends with the next SetCurrent or Reset.
    if (!Slot()) {
        Slot() = std::make_unique<BuildSceneList>();
        std::string error;
        if (!Load(DEFAULT_FILE, *Slot(), error)) {
            Log::Error("The build's scene list could not be read, so no scene can be loaded by name: {}", error);
            *Slot() = BuildSceneList{};
        }
    }
    return *Slot();
}

void BuildSceneList::SetCurrent(BuildSceneList list) { Slot() = std::make_unique<BuildSceneList>(std::move(list)); }

void BuildSceneList::Reset() { Slot().reset(); }

bool BuildSceneList::Load(std::string_view relativePath, BuildSceneList& out, std::string& error)
{
    const std::string shown(relativePath);
    std::string why;
    const std::filesystem::path file = AssetPaths::Resolve(relativePath, why);
    if (file.empty()) {
        error = shown + ": " + why;
        return false;
    }
    std::string text;
    if (!ReadTextFile(file, text)) {
        error = shown + ": the file cannot be read";
        return false;
    }
    json doc;
    if (!ParseJson(text, doc, why)) {
        error = shown + ": " + why;
        return false;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = shown + ": /scenes: expected an array of scenes";
        return false;
    }
    BuildSceneList list;
    const json& scenes = doc["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string at = shown + ": /scenes/" + std::to_string(i);
        const json& s = scenes[i];
        if (!s.is_object() || !s.contains("path") || !s["path"].is_string()) {
            error = at + ": expected {\"name\": ..., \"path\": \"scenes/Name.json\"}";
            return false;
        }
        const std::string path = s["path"].get<std::string>();
        // Without a "name" the file's stem serves: "scenes/Boot.json" becomes "Boot".
        std::string name = std::filesystem::path(path).stem().string();
        if (s.contains("name")) {
            if (!s["name"].is_string() || s["name"].get<std::string>().empty()) {
                error = at + "/name: expected the scene's name";
                return false;
            }
            name = s["name"].get<std::string>();
        }
        if (!list.Add(name, path, &why)) {
            error = at + ": " + why;
            return false;
        }
    }
    // The caller's list is replaced only here, so a failed load leaves it as it was.
    out = std::move(list);
    return true;
}

bool BuildSceneList::Add(std::string name, std::string path, std::string* error)
{
    std::string why;
    if (AssetPaths::Resolve(path, why).empty()) {
        if (error)
            *error = why;
        return false;
    }
    if (Find(name)) {
        if (error)
            *error = "the name \"" + name + "\" is already in the list";
        return false;
    }
    // The index is the size before the append, so the first scene gets 0. The name is copied here
    // because the next line moves it away.
    indexByName.emplace(name, static_cast<int>(scenes.size()));
    scenes.push_back({std::move(name), std::move(path)});
    return true;
}

int BuildSceneList::IndexOf(std::string_view name) const
{
    const auto it = indexByName.find(name);
    return it == indexByName.end() ? -1 : it->second;
}

const BuildSceneEntry* BuildSceneList::Find(std::string_view name) const
{
    const int i = IndexOf(name);
    // Points into the vector, so a later Add may invalidate it.
    return i < 0 ? nullptr : &scenes[static_cast<size_t>(i)];
}

} // namespace engine
