/*
 * Holds one data folder path for the whole process, chosen on first use and replaceable through
 * SetDataDir.
 */
#include "engine/core/Paths.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

namespace engine::Paths {

namespace {
std::filesystem::path DefaultDataDir()
{
    // A variable set to an empty string counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "miner";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "miner";
    return std::filesystem::current_path() / "miner-data";
}

std::filesystem::path& Dir()
{
    // The environment is read once, on the first call; later changes to it have no effect.
    static std::filesystem::path dir = DefaultDataDir();
    return dir;
}
} // namespace

const std::filesystem::path& DataDir() { return Dir(); }

void SetDataDir(std::filesystem::path dir) { Dir() = std::move(dir); }

bool EnsureDataDir()
{
    // With an error code, create_directories reports failure here instead of throwing.
    std::error_code ec;
    std::filesystem::create_directories(Dir(), ec);
    if (ec) {
        Log::Error("The data folder {} cannot be created: {}", Dir().string(), ec.message());
        return false;
    }
    return true;
}

} // namespace engine::Paths
