/*
 * Maps each property to one key in the shared preference store, with the conversions kept in small
 * helpers: booleans go out through WriteBool as 1 or 0, and all but noAds come back through
 * ReadExactlyOne. Money and level index are clamped on the way in, not on the way out.
 * ExpectWrites names the keys up front and has to run before the first write to be of use.
 */
#include "game/persistence/InternalAppData.h"

#include <algorithm>

#include "engine/persist/PreferenceStore.h"
#include "game/persistence/InternalConstants.h"

using engine::PreferenceStore;
namespace Keys = InternalConstants::PreferenceKeys;

namespace {
PreferenceStore& Store() { return PreferenceStore::Shared(); }

// A stored 0, 2 or -1 reads as false. The default goes through the same comparison, so passing 1
// makes a missing key read as true.
bool ReadExactlyOne(const char* key, int defaultValue) { return Store().GetInt(key, defaultValue) == 1; }
void WriteBool(const char* key, bool value) { Store().SetInt(key, value ? 1 : 0); }
} // namespace

void InternalAppData::ExpectWrites()
{
    // Holds every key that a setter below writes; a new property needs its key added here too, or
    // the store is not made ready for its first write.
    Store().Expect({Keys::noAdsPref, Keys::SaveGame, Keys::SoundFloat, Keys::VibrationInt, Keys::FirstRunInt,
                    Keys::CurrentMoneyInt, Keys::CharacterSkinIDInt, Keys::GameStart, Keys::CurrentLevelIndexInt,
                    Keys::GameFinishSent, Keys::GameUnfinishedGameState});
}

bool InternalAppData::noAds() { return Store().GetInt(Keys::noAdsPref, 0) != 0; }
void InternalAppData::SetNoAds(bool value) { WriteBool(Keys::noAdsPref, value); }

std::string InternalAppData::SaveGame() { return Store().GetString(Keys::SaveGame, ""); }
void InternalAppData::SetSaveGame(std::string_view value) { Store().SetString(Keys::SaveGame, value); }

float InternalAppData::Sound() { return Store().GetFloat(Keys::SoundFloat, 1.0f); }
void InternalAppData::SetSound(float value) { Store().SetFloat(Keys::SoundFloat, value); }

bool InternalAppData::Vibration() { return ReadExactlyOne(Keys::VibrationInt, 1); }
void InternalAppData::SetVibration(bool value) { WriteBool(Keys::VibrationInt, value); }

bool InternalAppData::IsFirstRun() { return ReadExactlyOne(Keys::FirstRunInt, 1); }
void InternalAppData::SetIsFirstRun(bool value) { WriteBool(Keys::FirstRunInt, value); }

int InternalAppData::CurrentMoney() { return Store().GetInt(Keys::CurrentMoneyInt, 0); }
// Taking 30 from a balance of 20 passes -10 and stores 0. The getter does not clamp, so a negative
// number already in the store comes back as it is.
void InternalAppData::SetCurrentMoney(int value) { Store().SetInt(Keys::CurrentMoneyInt, std::max(value, 0)); }

int InternalAppData::SelectedCharacterSkinID() { return Store().GetInt(Keys::CharacterSkinIDInt, 0); }
void InternalAppData::SetSelectedCharacterSkinID(int value) { Store().SetInt(Keys::CharacterSkinIDInt, value); }

int InternalAppData::GameStartedCount() { return Store().GetInt(Keys::GameStart, 0); }
void InternalAppData::SetGameStartedCount(int value) { Store().SetInt(Keys::GameStart, value); }

int InternalAppData::CurrentLevelIndex() { return Store().GetInt(Keys::CurrentLevelIndexInt, 0); }
void InternalAppData::SetCurrentLevelIndex(int value)
{
    Store().SetInt(Keys::CurrentLevelIndexInt, std::max(value, 0));
}

bool InternalAppData::GameFinishSent() { return ReadExactlyOne(Keys::GameFinishSent, 1); }
void InternalAppData::SetGameFinishSent(bool value) { WriteBool(Keys::GameFinishSent, value); }

std::string InternalAppData::GameUnfinishedGameState() { return Store().GetString(Keys::GameUnfinishedGameState, ""); }
void InternalAppData::SetGameUnfinishedGameState(std::string_view value)
{
    Store().SetString(Keys::GameUnfinishedGameState, value);
}
