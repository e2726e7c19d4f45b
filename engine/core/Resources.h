#pragma once
// Data assets by class from the resource folder (assets/resources/...), one
// JSON file an asset:
//
//   { "class": "SaveGameConfig", "fields": { "autoSaveInterval": 10 } }

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"

namespace engine {

struct AssetLoad {
    DataAsset* asset = nullptr;
    std::string error; // names the file, the place in it and what is wrong
    explicit operator bool() const { return asset != nullptr; }
};

class Resources {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    // The asset at `path` (relative to the root, with or without ".json"),
    // loaded once and kept for the run.
    static AssetLoad Load(std::string_view path);
    template <class T>
    static T* Load(std::string_view path)
    {
        AssetLoad r = Load(path);
        return r.asset ? dynamic_cast<T*>(r.asset) : nullptr;
    }

    // Every asset of `type` (or a subclass) under `folder`, its subfolders
    // included, ordered by path. Files that are refused are logged as errors
    // and skipped.
    static std::vector<DataAsset*> LoadAll(std::string_view folder, const TypeInfo& type);
    template <class T>
    static std::vector<T*> LoadAll(std::string_view folder)
    {
        std::vector<T*> out;
        for (DataAsset* a : LoadAll(folder, T::StaticType()))
            out.push_back(static_cast<T*>(a));
        return out;
    }

    // Forgets every loaded asset (tests switch roots).
    static void UnloadAll();

    // A path inside the root, or an empty path (and `error` set) for one that
    // would leave it.
    static std::filesystem::path Resolve(std::string_view relative, std::string& error);
};

} // namespace engine
