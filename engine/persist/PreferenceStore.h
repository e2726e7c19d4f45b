#pragma once
// The preference store: what the game remembers between runs, as typed
// integer, float and text values under text keys, in one SQLite file in the
// user's data folder.
//
//   PreferenceStore& prefs = PreferenceStore::Shared();
//   prefs.SetInt("CurrentMoney", 120);            // on disk soon after (see below)
//   int money = prefs.GetInt("CurrentMoney", 0);  // 0 when the key is absent
//   prefs.Flush();                                // waits until it is on disk
//
// Opening reads the whole file into memory; reads are answered from there.
// Writes change memory at once and are committed on a worker thread, in the
// order they were made: whatever is waiting when the worker gets to it goes
// into one transaction (WAL journal, synchronous=FULL), so the file always
// holds the state after some write of the run, never a mix. A crash loses
// the writes not yet committed: usually those of the last few milliseconds,
// more while a commit waits on a busy disk (WritesOnDisk() says how many are
// safe). Flush() (called at every pause and at quit) waits until every
// write so far is on disk.
//
// The game always starts:
// - a damaged file (or a folder, or some other program's database) is moved
//   aside unchanged (prefs.db.corrupt-<time>), every value that can still be
//   read from a copy of it is kept in a fresh file, and one error says what
//   was lost;
// - a file that can be read but not written (read-only folder, full disk,
//   another program holding it) keeps its values; the run's writes are kept
//   in memory, one error is logged, and writing is tried again at every
//   Flush();
// - a file that cannot be read at all (another program holds it wholly) is
//   left alone: the run starts from the defaults in memory, and never writes
//   them over the progress it could not read. Where there is no file yet (a
//   folder that cannot be made) each Flush() tries to make it.
//
// One thread: the store is used from the main thread only (its worker is
// internal).

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

enum class PreferenceOpen {
    Opened,     // the file was opened (or created) and is in use
    Recovered,  // the file was damaged: it was moved aside, and what could be read from it is in a fresh file
    Unwritable, // the file was read but cannot be written now; writes wait in memory for the next Flush()
    InMemory,   // the file could not be read; values start empty and are kept in memory (see above)
};

class PreferenceWriter;

class PreferenceStore {
public:
    static constexpr const char* FILE_NAME = "prefs.db";

    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The game's store. Until it is opened explicitly it opens DefaultFile()
    // at EnsureOpen() (boot) or on first use; the app (with --data-dir) and
    // tests open it where they want before that.
    static PreferenceStore& Shared();
    // FILE_NAME in the data folder (engine::Paths::DataDir()).
    static std::filesystem::path DefaultFile();

    // Closes any open file first (see Close()). Creates missing folders.
    // Never fails in a way that stops the game: see PreferenceOpen; problems
    // are logged, one error each.
    PreferenceOpen Open(const std::filesystem::path& file);
    // Opens the shared store's default file if nobody opened or closed it yet.
    void EnsureOpen() { Ready(); }
    // Flushes, then lets the file go. Reads give their defaults afterwards.
    void Close();
    bool IsOpen() const { return open; }
    // True while writes reach the file (false for a store kept in memory,
    // and while writes are failing).
    bool IsPersistent() const;
    // Writes made since the file was opened, and how many of them are on
    // disk: always the oldest ones, so a crash keeps at least the first
    // WritesOnDisk() writes. For tests and tools that must know.
    uint64_t WritesMade() const;
    uint64_t WritesOnDisk() const;
    // The file in use; empty when none was given.
    const std::filesystem::path& File() const { return file; }
    // Where the last damaged file was moved to; empty if none was.
    const std::filesystem::path& MovedAsideFile() const { return movedAside; }

    // Reads return `defaultValue` when the key is absent or holds a value of
    // another type. A stored whole number beyond the range of int, or a
    // number beyond the range of float, reads as the nearest value in range
    // (a warning names the key, once per key).
    int GetInt(std::string_view key, int defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});
    bool HasKey(std::string_view key);

    // Writes replace any earlier value of the key, whatever its type. They
    // take effect at once for reads and reach the file a few milliseconds
    // later. False (and an error logged) only when the store is not open.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Makes room now for the first writes of `keys` and for the next writes
    // of every key held now, so that writing them later (in play) allocates
    // nothing but what a longer text than before needs (opening makes room
    // for the first few other keys written, of a usual length). Reads are
    // unchanged: a key not held stays absent until it is written. Until
    // Close(); a store not open yet is left alone.
    void Expect(std::initializer_list<std::string_view> keys);

    // Waits until every write made so far is on disk; a write that failed
    // earlier is tried once more first. True when everything is on disk. A
    // store held by another program is given up on within a fraction of a
    // second, so quitting never stalls on it.
    bool Flush();

    // How many keys are held (all of them are in memory).
    size_t Count() const { return values.size(); }

    // A stored value, as it is held in memory.
    struct Value {
        enum class Kind { Int, Float, Text, Other } kind = Kind::Other;
        int64_t i = 0;
        double f = 0;
        std::string text; // text, or the bytes of a blob (Other)
        bool isNull = true; // Other: a NULL rather than a blob
    };

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    bool Ready();
    const Value* Find(std::string_view key);
    bool Put(std::string_view key, Value value);
    // The node made by Expect() for `key`, or room.end().
    std::vector<ValueMap::node_type>::iterator Room(std::string_view key);
    bool NotOpen(std::string_view what);
    void WarnOnce(std::string_view key, const std::string& message);
    // Logs what the worker has to say (it never logs itself).
    void ReportWriter();

    PreferenceOpen OpenFile(const std::filesystem::path& path);
    PreferenceOpen Salvage(const std::filesystem::path& path, const std::string& why);
    void Keep(std::vector<std::pair<std::string, Value>>& rows);
    PreferenceOpen StartUnwritten(PreferenceOpen how, const std::string& message, bool retry);

    ValueMap values;
    std::vector<ValueMap::node_type> room; // made for keys expected but not held yet
    std::vector<ValueMap::node_type> spare; // made at Open() for any key first written later
    static constexpr size_t SPARE_ENTRIES = 16;
    static constexpr size_t SPARE_KEY_ROOM = 32;
    std::unordered_set<std::string, KeyHash, std::equal_to<>> warned;
    std::unique_ptr<PreferenceWriter> writer;
    std::filesystem::path file;
    std::filesystem::path movedAside;
    bool open = false;
    bool openDefaultOnUse = false;
    bool notOpenLogged = false;
};

} // namespace engine
