/*
 * Passes each call straight to the shared preference store and keeps no copy, so a read reflects
 * the latest write to the key, whoever made it, and a missing key gives the default.
 */
#include "game/persistence/AppData.h"

#include "engine/persist/PreferenceStore.h"
#include "game/persistence/Constants.h"

using engine::PreferenceStore;
namespace Keys = Constants::PreferenceKeys;

std::string AppData::PlayerUsername() { return PreferenceStore::Shared().GetString(Keys::PlayerUsername, "Player"); }
void AppData::SetPlayerUsername(std::string_view value)
{
    PreferenceStore::Shared().SetString(Keys::PlayerUsername, value);
}

std::string AppData::SaveGame() { return PreferenceStore::Shared().GetString(Keys::SaveGame, ""); }
void AppData::SetSaveGame(std::string_view value) { PreferenceStore::Shared().SetString(Keys::SaveGame, value); }
