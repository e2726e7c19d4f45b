#pragma once
// The framework's preference keys, each read and written straight in the
// game's preference store (no caching), with its default and its rules:
//
//   property                  key                        type   default
//   noAds                     "NoAds"                    int    0      true when not 0
//   SaveGame                  "SaveGame"                 text   ""     empty: no save game
//   Sound                     "Sound"                    float  1
//   Vibration                 "Vibration"                int    1      true only for 1
//   IsFirstRun                "FirstRun"                 int    1      true only for 1
//   CurrentMoney              "CurrentMoney"             int    0      stored as max(value, 0)
//   SelectedCharacterSkinID   "CharacterSkinID"          int    0
//   GameStartedCount          "GameStart"                int    0
//   CurrentLevelIndex         "CurrentLevelIndex"        int    0      stored as max(value, 0)
//   GameFinishSent            "GameFinishSent"           int    1      true only for 1
//   GameUnfinishedGameState   "GameUnfinishedGameState"  text   ""
//
// Booleans are written as 1 or 0. A stored 2 therefore reads as true for
// noAds and as false for the others, which only accept exactly 1.

#include <string>
#include <string_view>

class InternalAppData {
public:
    // Makes the store ready for the first write of each key above (see
    // PreferenceStore::Expect), at boot: a fresh data folder then gets its
    // first save in play without allocating.
    static void ExpectWrites();

    static bool noAds();
    static void SetNoAds(bool value);

    static std::string SaveGame();
    static void SetSaveGame(std::string_view value);

    static float Sound();
    static void SetSound(float value);

    static bool Vibration();
    static void SetVibration(bool value);

    static bool IsFirstRun();
    static void SetIsFirstRun(bool value);

    static int CurrentMoney();
    static void SetCurrentMoney(int value);

    static int SelectedCharacterSkinID();
    static void SetSelectedCharacterSkinID(int value);

    static int GameStartedCount();
    static void SetGameStartedCount(int value);

    static int CurrentLevelIndex();
    static void SetCurrentLevelIndex(int value);

    static bool GameFinishSent();
    static void SetGameFinishSent(bool value);

    static std::string GameUnfinishedGameState();
    static void SetGameUnfinishedGameState(std::string_view value);
};
