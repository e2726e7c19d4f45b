#pragma once
// Points the game's shared preference store at a fresh temporary folder for
// one test, so no test ever reads or writes the player's own progress.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/persist/PreferenceStore.h"

class SharedPreferenceFolder {
public:
    SharedPreferenceFolder()
    {
        char pattern[] = "/tmp/prefs-game-XXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
        file = folder / engine::PreferenceStore::FILE_NAME;
        Reopen();
    }
    ~SharedPreferenceFolder()
    {
        engine::PreferenceStore::Shared().Close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // What a restart of the game does to the store.
    engine::PreferenceOpen Reopen()
    {
        engine::PreferenceStore::Shared().Close();
        return engine::PreferenceStore::Shared().Open(file);
    }

    std::filesystem::path folder;
    std::filesystem::path file;
};
