// The preference store's file: whatever bytes are in prefs.db, the store
// opens (as it is, recovered, or in memory), never crashes, and a value set
// and flushed afterwards is there when the file is opened again.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/persist/PreferenceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    // In memory where the system has such a folder: the store syncs every commit.
    static const fs::path folder = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                                   ("miner-prefs-fuzz-" + std::to_string(::getpid()));
    // Quiet: damaged files are logged as errors.
    static const bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    // A fresh folder each time, removed after: no journal, and no moved-aside
    // file, of the last input, and nothing left when the run ends.
    fs::create_directories(folder);
    struct Removed {
        ~Removed()
        {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } removed;
    const fs::path file = folder / engine::PreferenceStore::FILE_NAME;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    using engine::PreferenceOpen;
    engine::PreferenceStore store;
    const PreferenceOpen how = store.Open(file);
    if (how != PreferenceOpen::Opened && how != PreferenceOpen::Recovered)
        return 0; // kept in memory: nothing is promised on disk
    for (const char* key : {"CurrentMoney", "PickaxeIndex", "last"})
        (void)store.GetString(key, std::to_string(store.GetInt(key)));
    const size_t count = store.Count() + (store.HasKey("fuzz-written") ? 0 : 1);
    if (!store.SetInt("fuzz-written", 7) || !store.Flush())
        std::abort(); // an opened file takes writes
    store.Close();
    // What was flushed is there, beside what was read, in a file that opens as it is.
    if (store.Open(file) != PreferenceOpen::Opened || store.GetInt("fuzz-written", 0) != 7 || store.Count() != count)
        std::abort();
    store.Close();
    return 0;
}
