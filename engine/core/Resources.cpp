/*
 * Turns JSON files under one root folder into asset objects, each made once and then served from a
 * cache that owns it. A load strips the extension to get the cache key, checks the path, parses
 * the text, finds the class in the type registry, makes the object and fills its fields. Failures
 * come back as an error string with a null asset. Loading a folder gathers its files, sorts them
 * and sends each through the same single load, so both ways share the cache.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/FieldCodec.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path& RootPath()
{
    static fs::path root = fs::path(MINER_ASSETS_DIR) / "resources";
    return root;
}

std::map<std::string, std::unique_ptr<DataAsset>>& Cache()
{
    static std::map<std::string, std::unique_ptr<DataAsset>> cache;
    return cache;
}

std::string WithoutExtension(std::string_view p)
{
    std::string s(p);
    // The size test keeps a bare ".json" whole, while "a.json" (6 characters) becomes "a".
    if (s.size() > 5 && s.compare(s.size() - 5, 5, ".json") == 0)
        s.resize(s.size() - 5);
    return s;
}

} // namespace

void Resources::SetRoot(fs::path root)
{
    RootPath() = std::move(root);
    // Keys are relative to the root, so old entries would answer for files of the new one. This
    // destroys the cached assets, and pointers handed out earlier dangle.
    UnloadAll();
}

const fs::path& Resources::Root() { return RootPath(); }

void Resources::UnloadAll() { Cache().clear(); }

fs::path Resources::Resolve(std::string_view relative, std::string& error)
{
    const fs::path rel(relative);
    if (relative.empty() || rel.is_absolute() || relative.find('\\') != std::string_view::npos) {
        error = "\"" + std::string(relative) + "\" is not a relative path inside the resource folder";
        return {};
    }
    // Compares whole path parts: "a..b" passes, but "a/../b" is refused even though it would stay
    // inside.
    for (const auto& part : rel)
        if (part == "..") {
            error = "\"" + std::string(relative) + "\" leaves the resource folder";
            return {};
        }
    return RootPath() / rel;
}

AssetLoad Resources::Load(std::string_view path)
{
    // "gems/red" and "gems/red.json" share the key "gems/red", so they give the same object.
    const std::string key = WithoutExtension(path);
    if (auto it = Cache().find(key); it != Cache().end())
        return {it->second.get(), {}};

    AssetLoad result;
    std::string error;
    const fs::path file = Resolve(key + ".json", error);
    if (file.empty()) {
        result.error = error;
        return result;
    }
    const std::string shown = "resources/" + key + ".json";
    std::string text;
    if (!ReadTextFile(file, text)) {
        result.error = shown + ": the file cannot be read";
        return result;
    }
    json doc;
    if (!ParseJson(text, doc, error)) {
        result.error = shown + ": " + error;
        return result;
    }
    if (!doc.is_object() || !doc.contains("class") || !doc["class"].is_string()) {
        result.error = shown + ": /class: expected the asset's class name";
        return result;
    }
    const std::string className = doc["class"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().FindType(className);
    if (!type) {
        result.error = shown + ": /class: unknown class \"" + className + "\"";
        return result;
    }
    if (!type->IsSubclassOf(DataAsset::StaticType())) {
        result.error = shown + ": /class: \"" + className + "\" is not a data asset class";
        return result;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "class" && it.key() != "fields") {
            result.error = shown + ": /" + it.key() + ": unknown member (an asset has \"class\" and \"fields\")";
            return result;
        }
    // The cast relies on the subclass check above; a type without a factory ends as null here.
    std::unique_ptr<DataAsset> asset(type->factory ? static_cast<DataAsset*>(type->factory()) : nullptr);
    if (!asset) {
        result.error = shown + ": /class: \"" + className + "\" is abstract; an asset names a class that can be made";
        return result;
    }
    asset->path = key;
    asset->SetName(fs::path(key).filename().string());
    // Cache first so that an asset may refer to itself or to one that refers back.
    DataAsset* raw = asset.get();
    Cache()[key] = std::move(asset);
    if (doc.contains("fields")) {
        FieldError fe;
        if (!ReadFields(doc["fields"], *raw, FieldReadContext{}, "/fields", fe)) {
            // Destroys the half-filled asset, so raw is dead from here on, and a later load reads
            // the file again.
            Cache().erase(key);
            result.error = shown + ": " + fe.where + ": " + fe.what;
            return result;
        }
    }
    // Runs after the fields are set, and also when the file has none; a cache hit does not run it
    // again.
    raw->OnValidate();
    result.asset = raw;
    return result;
}

std::vector<DataAsset*> Resources::LoadAll(std::string_view folder, const TypeInfo& type)
{
    std::vector<DataAsset*> out;
    std::string error;
    std::string f(folder);
    while (!f.empty() && f.back() == '/')
        f.pop_back();
    // An empty folder means the root itself and must bypass Resolve, which refuses empty paths.
    const fs::path dir = f.empty() ? RootPath() : Resolve(f, error);
    if (dir.empty()) {
        Log::Error("{}", error);
        return out;
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return out;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(fs::relative(it->path(), RootPath()).generic_string());
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        AssetLoad load = Load(file);
        if (!load) {
            Log::Error("{}", load.error);
            continue;
        }
        // The class is known only after loading, so assets of other types are loaded and stay
        // cached too.
        if (load.asset->IsA(type))
            out.push_back(load.asset);
    }
    return out;
}

} // namespace engine
