#pragma once
// The game's named constants. Each group is a namespace of its own, so the
// subsystem that owns a group (the animator parameters live with mining) can
// declare it next to its code.

namespace Constants {

namespace PreferenceKeys {
inline constexpr const char* PlayerUsername = "PlayerUsername";
inline constexpr const char* SaveGame = "SaveGame";
inline constexpr const char* PickaxeIndex = "PickaxeIndex";
// Neither names a stored key: each pickaxe's levels are kept under its asset's
// name followed by "top" and "bot".
inline constexpr const char* TopIndex = "TopIndex";
inline constexpr const char* BotIndex = "BotIndex";
} // namespace PreferenceKeys

namespace Tags {
// The miner, for trigger volumes.
inline constexpr const char* Player = "Player";
// A money bundle touched by the miner.
inline constexpr const char* Money = "Money";
} // namespace Tags

} // namespace Constants
