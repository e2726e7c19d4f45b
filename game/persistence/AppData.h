#pragma once
// The game's own preference keys, read and written straight in the store.
//
//   PlayerUsername  "PlayerUsername"  text  default "Player"
//   SaveGame        "SaveGame"        text  default ""  (the key InternalAppData::SaveGame uses)

#include <string>
#include <string_view>

class AppData {
public:
    static std::string PlayerUsername();
    static void SetPlayerUsername(std::string_view value);

    static std::string SaveGame();
    static void SetSaveGame(std::string_view value);
};
