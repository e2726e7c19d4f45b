/*
 * Holds the content root in a function-local static and joins relative content paths to it.
 * Resolve judges the text of a path and does not ask whether the file exists.
 */
#include "engine/scene/AssetPaths.h"

#include "engine/core/Resources.h"
#include "engine/scene/BuildSceneList.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
fs::path& RootPath()
{
    static fs::path root = fs::path(MINER_ASSETS_DIR);
    return root;
}
} // namespace

void AssetPaths::SetRoot(fs::path root)
{
    RootPath() = std::move(root);
    // The build's list belongs to the content it was read from.
    BuildSceneList::Reset();
}

const fs::path& AssetPaths::Root() { return RootPath(); }

void AssetPaths::UseContentFolder(const fs::path& folder)
{
    SetRoot(folder);
    Resources::SetRoot(folder / "resources");
}

fs::path AssetPaths::Resolve(std::string_view relative, std::string& error)
{
    const fs::path rel(relative);
    // The root name test also catches a Windows path such as "C:x", which has a drive but is not
    // absolute.
    if (relative.empty() || rel.is_absolute() || rel.has_root_name() || relative.find('\\') != std::string_view::npos) {
        error = "\"" + std::string(relative) + "\" is not a relative path inside the content folder";
        return {};
    }
    // Whole steps are compared, so "a..b/c" passes while "a/../b" is refused even though it would
    // end inside.
    for (const auto& part : rel)
        if (part == "..") {
            error = "\"" + std::string(relative) + "\" leaves the content folder";
            return {};
        }
    return RootPath() / rel;
}

} // namespace engine
