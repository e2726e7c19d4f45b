#pragma once
// The framework's named constants. Preference keys are an external format:
// changing one loses what players have stored under it.

namespace InternalConstants {

namespace PreferenceKeys {
inline constexpr const char* CurrentLevelIndexInt = "CurrentLevelIndex";
inline constexpr const char* CurrentMoneyInt = "CurrentMoney";
inline constexpr const char* CharacterSkinIDInt = "CharacterSkinID";
inline constexpr const char* VibrationInt = "Vibration";
inline constexpr const char* FirstRunInt = "FirstRun";
inline constexpr const char* GameStart = "GameStart";
inline constexpr const char* noAdsPref = "NoAds";
inline constexpr const char* SoundFloat = "Sound";
inline constexpr const char* GameFinishSent = "GameFinishSent";
inline constexpr const char* GameUnfinishedGameState = "GameUnfinishedGameState";
inline constexpr const char* SaveGame = "SaveGame";
} // namespace PreferenceKeys

// Key prefixes of a shop this game does not have; nothing reads them.
namespace Shop {
inline constexpr const char* lastSelectedItemIndex = "lastSelectedItemIndex";
inline constexpr const char* ItemUnlockStatus = "ItemUnlockStatus";
} // namespace Shop

namespace Tags {
inline constexpr const char* Untagged = "Untagged";
inline constexpr const char* Finish = "Finish";
inline constexpr const char* Player = "Player";
inline constexpr const char* Road = "Road";
inline constexpr const char* Enemy = "Enemy";
inline constexpr const char* Anchor = "Anchor";
} // namespace Tags

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Player = 3;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int Character = 7;
} // namespace Layers

namespace ShaderKeys {
inline constexpr const char* PaletteColor = "PaletteColor";
inline constexpr const char* BaseColor = "_BaseColor";
inline constexpr const char* SecondaryColor = "_SecondaryColor";
inline constexpr const char* VariableUv = "_VariableUv";
inline constexpr const char* DissolveAmount = "_DissolveAmount";
} // namespace ShaderKeys

namespace Regex {
// The text between <r> and </r>, for the tagged-text replacement.
inline constexpr const char* ReplaceTextPattern = "(?<=<r>)(.*)(?=</r>)";
} // namespace Regex

namespace ResourceFolders {
inline constexpr const char* Settings = "Settings";
} // namespace ResourceFolders

namespace AdsPlacement {
inline constexpr const char* OnReplayAdPlacement = "ad_on_replay";
inline constexpr const char* OnLevelCompleteAdPlacement = "ad_on_level_complete";
inline constexpr const char* GetShopItemAdPlacement = "get_shop_entry";
inline constexpr const char* GetMoneyAdPlacement = "get_money";
inline constexpr const char* GetDoubleMoneyAdPlacement = "get_double_coins";
inline constexpr const char* GetReviveAdPlacement = "get_health";
} // namespace AdsPlacement

// Animator parameter identifiers of the framework's own characters, worked
// out from their names on first use. The game's animators do not use them.
class Animation {
public:
    static int GameStarted();
    static int DestroyCastle();
    static int Cheer();
    static int Shoot();
    static int IsShielding();
    static int IsWalking();
    static int IsBrokenDown();
    static int CheerCycle();
    static int IdleCycle();
};

} // namespace InternalConstants
