#pragma once
// Where the game keeps the player's files. The default is the user's data
// folder ($XDG_DATA_HOME/miner, else ~/.local/share/miner); the app's
// --data-dir overrides it, so tests and demos never touch a player's progress.

#include <filesystem>

namespace engine::Paths {

const std::filesystem::path& DataDir();
void SetDataDir(std::filesystem::path dir);
// Creates the folder if needed; false (and an error logged) if it cannot be made.
bool EnsureDataDir();

} // namespace engine::Paths
