#pragma once
// The preference store: what the game remembers between runs, as typed
// integer, float and text values under text keys, in one SQLite file in the
// user's data folder.
//
//   PreferenceStore& prefs = PreferenceStore::Shared();
//   prefs.SetInt("CurrentMoney", 120);            // committed when it returns
//   int money = prefs.GetInt("CurrentMoney", 0);  // 0 when the key is absent
//
// Every write is its own committed transaction (WAL journal, synchronous=FULL),
// so a crash or a killed process right after a write keeps it. A file that is
// not a readable store is moved aside (prefs.db.corrupt-<time>) and a fresh one
// is started, so the game always starts; a store that cannot be opened at all
// (a folder that cannot be written) falls back to one in memory for the run.
//
// One thread: the store is used from the main thread only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PreferenceOpen {
    Opened,    // the file was opened (or created) and is in use
    Recovered, // the file was unreadable, was moved aside, and a fresh file is in use
    InMemory,  // no file could be used; values last for this run only
};

class PreferenceStore {
public:
    static constexpr const char* FILE_NAME = "prefs.db";

    PreferenceStore() = default;
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The game's store. Until it is opened explicitly it opens DefaultFile()
    // on first use; the app (with --data-dir) and tests open it where they want
    // before that.
    static PreferenceStore& Shared();
    // FILE_NAME in the data folder (engine::Paths::DataDir()).
    static std::filesystem::path DefaultFile();

    // Closes any open file first. Creates missing folders. Never fails in a way
    // that stops the game: see PreferenceOpen; errors are logged.
    PreferenceOpen Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const { return db != nullptr; }
    // False when the store lives in memory only.
    bool IsPersistent() const { return IsOpen() && !inMemory; }
    // The file in use; empty for an in-memory store.
    const std::filesystem::path& File() const { return file; }
    // Where the last unreadable file was moved to; empty if none was.
    const std::filesystem::path& MovedAsideFile() const { return movedAside; }

    // Reads return `defaultValue` when the key is absent or holds a value of
    // another type.
    int GetInt(std::string_view key, int defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});
    bool HasKey(std::string_view key);

    // Writes replace any earlier value of the key, whatever its type, and are
    // committed before they return. False (and an error logged) when the value
    // could not be stored.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

private:
    enum class Kind { Int, Float, Text };
    enum Statement { SELECT, UPSERT, DELETE_KEY, DELETE_ALL, STATEMENT_COUNT };

    // Opens `path` (or memory for an empty path); on failure `error` says why
    // and `unreadable` tells a file that is not a store from one that cannot be
    // opened.
    bool TryOpen(const std::filesystem::path& path, std::string& error, bool& unreadable);
    bool MoveAside(const std::filesystem::path& path, std::string& error);
    void OpenInMemory(const std::string& why);
    // Opens the default file on first use of the shared store.
    bool Ready();
    // Prepares the statement for a key-bound read; null when the store is closed.
    sqlite3_stmt* Bind(Statement which, std::string_view key);
    bool Write(std::string_view key, Kind kind, int64_t i, double f, std::string_view text);
    bool Run(Statement which, std::string_view key, const std::string& failure);
    void WriteFailed(const std::string& message);

    sqlite3* db = nullptr;
    sqlite3_stmt* statements[STATEMENT_COUNT] = {};
    std::filesystem::path file;
    std::filesystem::path movedAside;
    bool inMemory = false;
    bool openDefaultOnUse = false;
    // Only the first of a run of failing writes is logged, so a full disk does
    // not flood the log with one error per coin picked up.
    bool writeFailureLogged = false;
};

} // namespace engine
