#pragma once
// The content folder (assets/) and the one way paths written in content are
// turned into files: a path in a scene, template or build list never leaves it.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class AssetPaths {
public:
    // The content folder; by default the build's assets/ folder.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    // Reads all content from `folder`: scenes, the build list and templates
    // here, data assets and sounds from its resources/ folder.
    static void UseContentFolder(const std::filesystem::path& folder);

    // The file at `relative` inside the content folder, or an empty path (and
    // `error` set) for an absolute path, a backslash or a ".." step.
    static std::filesystem::path Resolve(std::string_view relative, std::string& error);
};

} // namespace engine
