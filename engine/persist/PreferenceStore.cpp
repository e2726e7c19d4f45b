#include "engine/persist/PreferenceStore.h"

#include <ctime>
#include <system_error>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {

namespace {

const char* const SCHEMA =
    "CREATE TABLE IF NOT EXISTS preferences(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// The value column is declared without a type on purpose: it then has no
// affinity, so SQLite keeps each value exactly as it was bound (a text of
// digits stays text, a float stays real).
const char* const STATEMENT_SQL[] = {
    "SELECT value FROM preferences WHERE key = ?1",
    "INSERT INTO preferences(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
    "DELETE FROM preferences WHERE key = ?1",
    "DELETE FROM preferences",
};

bool IsUnreadable(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Describe(sqlite3* db, int rc)
{
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* detail = sqlite3_errmsg(db);
        if (detail && text != detail)
            text += std::string(": ") + detail;
    }
    return text;
}

// Runs `sql`, keeping the first column of the first row in `firstRow`.
int Exec(sqlite3* db, const char* sql, std::string* firstRow = nullptr)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstRow) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstRow = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string UtcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &parts);
    return buffer;
}

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

} // namespace

PreferenceStore::~PreferenceStore() { Close(); }

PreferenceStore& PreferenceStore::Shared()
{
    static PreferenceStore& store = [] () -> PreferenceStore& {
        static PreferenceStore instance;
        instance.openDefaultOnUse = true;
        return instance;
    }();
    return store;
}

std::filesystem::path PreferenceStore::DefaultFile() { return Paths::DataDir() / FILE_NAME; }

PreferenceOpen PreferenceStore::Open(const std::filesystem::path& path)
{
    Close();
    openDefaultOnUse = false;
    movedAside.clear();
    file = path;
    const std::string where = path.string();

    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        OpenInMemory("The preference folder " + path.parent_path().string() + " cannot be created (" + ec.message() +
                     "); preferences are kept in memory for this run only");
        return PreferenceOpen::InMemory;
    }

    std::string error;
    bool unreadable = false;
    if (TryOpen(path, error, unreadable))
        return PreferenceOpen::Opened;
    if (!unreadable) {
        // Locked, read-only or on a failing disk: the file may hold good
        // progress, so it is left exactly where it is.
        OpenInMemory("The preference store " + where + " cannot be opened (" + error +
                     "); preferences are kept in memory for this run only");
        return PreferenceOpen::InMemory;
    }

    std::string moveError;
    if (!MoveAside(path, moveError)) {
        OpenInMemory("The preference store " + where + " cannot be read (" + error + ") and cannot be moved aside (" +
                     moveError + "); preferences are kept in memory for this run only");
        return PreferenceOpen::InMemory;
    }
    Log::Error("The preference store " + where + " cannot be read (" + error + "); it was moved aside to " +
               movedAside.string() + " and a fresh store was started");

    std::string freshError;
    if (TryOpen(path, freshError, unreadable))
        return PreferenceOpen::Recovered;
    OpenInMemory("A fresh preference store " + where + " cannot be created (" + freshError +
                 "); preferences are kept in memory for this run only");
    return PreferenceOpen::InMemory;
}

bool PreferenceStore::TryOpen(const std::filesystem::path& path, std::string& error, bool& unreadable)
{
    unreadable = false;
    const bool memory = path.empty();
    const std::string name = memory ? ":memory:" : path.string();
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);

    auto fail = [&](int code, std::string why) {
        error = std::move(why);
        unreadable = IsUnreadable(code);
        Close();
        return false;
    };
    if (rc != SQLITE_OK)
        return fail(rc, Describe(db, rc));
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the game may hold the file for a moment.
    sqlite3_busy_timeout(db, 2000);
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(SQLITE_READONLY, "the file is read-only");

    // A damaged file can open fine and fail on a later page; checking it now
    // keeps the damage from surfacing as lost progress in the middle of a run.
    std::string check;
    if ((rc = Exec(db, "PRAGMA quick_check", &check)) != SQLITE_OK)
        return fail(rc, Describe(db, rc));
    if (check != "ok")
        return fail(SQLITE_CORRUPT, "the integrity check failed: " + check);

    if (!memory) {
        std::string mode;
        if ((rc = Exec(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
            return fail(rc, Describe(db, rc));
        if (mode != "wal")
            Log::Warning("The preference store " + name + " cannot use a write-ahead journal; it uses \"" + mode +
                         "\" instead");
    }
    if ((rc = Exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK)
        return fail(rc, Describe(db, rc));
    if ((rc = Exec(db, SCHEMA)) != SQLITE_OK)
        return fail(rc, Describe(db, rc));
    for (int i = 0; i < STATEMENT_COUNT; ++i) {
        rc = sqlite3_prepare_v3(db, STATEMENT_SQL[i], -1, SQLITE_PREPARE_PERSISTENT, &statements[i], nullptr);
        if (rc != SQLITE_OK) {
            // A table of that name with other columns: some other program's
            // file, not a store this code can read.
            const bool foreign = (rc & 0xff) == SQLITE_ERROR;
            const std::string why = Describe(db, rc);
            fail(rc, why);
            unreadable = unreadable || foreign;
            return false;
        }
    }
    inMemory = memory;
    writeFailureLogged = false;
    return true;
}

bool PreferenceStore::MoveAside(const std::filesystem::path& path, std::string& error)
{
    const std::string base = path.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path target = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec); ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    movedAside = target;
    // The journal files belong to the damaged file: they go with it, and must
    // not be replayed into the fresh store.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::filesystem::path side = path.string() + suffix;
        if (!std::filesystem::exists(side, ec))
            continue;
        std::filesystem::rename(side, target.string() + suffix, ec);
        if (ec)
            std::filesystem::remove(side, ec);
    }
    return true;
}

void PreferenceStore::OpenInMemory(const std::string& why)
{
    Log::Error(why);
    std::string error;
    bool unreadable = false;
    TryOpen({}, error, unreadable);
    file.clear();
}

void PreferenceStore::Close()
{
    for (sqlite3_stmt*& stmt : statements) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    if (db) {
        sqlite3_close(db);
        db = nullptr;
    }
    inMemory = false;
}

bool PreferenceStore::Ready()
{
    if (db)
        return true;
    if (openDefaultOnUse)
        Open(DefaultFile());
    return db != nullptr;
}

sqlite3_stmt* PreferenceStore::Bind(Statement which, std::string_view key)
{
    if (!Ready())
        return nullptr;
    sqlite3_stmt* stmt = statements[which];
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (which != DELETE_ALL) {
        // An empty view may have no storage; bind an empty text, never NULL.
        const char* text = key.data() ? key.data() : "";
        sqlite3_bind_text(stmt, 1, text, static_cast<int>(key.size()), SQLITE_STATIC);
    }
    return stmt;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue)
{
    sqlite3_stmt* stmt = Bind(SELECT, key);
    int value = defaultValue;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
        value = sqlite3_column_int(stmt, 0);
    if (stmt)
        sqlite3_reset(stmt);
    return value;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue)
{
    sqlite3_stmt* stmt = Bind(SELECT, key);
    float value = defaultValue;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_FLOAT)
        value = static_cast<float>(sqlite3_column_double(stmt, 0));
    if (stmt)
        sqlite3_reset(stmt);
    return value;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue)
{
    sqlite3_stmt* stmt = Bind(SELECT, key);
    std::string value(defaultValue);
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        value.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    if (stmt)
        sqlite3_reset(stmt);
    return value;
}

bool PreferenceStore::HasKey(std::string_view key)
{
    sqlite3_stmt* stmt = Bind(SELECT, key);
    const bool found = stmt && sqlite3_step(stmt) == SQLITE_ROW;
    if (stmt)
        sqlite3_reset(stmt);
    return found;
}

bool PreferenceStore::SetInt(std::string_view key, int value) { return Write(key, Kind::Int, value, 0, {}); }

bool PreferenceStore::SetFloat(std::string_view key, float value) { return Write(key, Kind::Float, 0, value, {}); }

bool PreferenceStore::SetString(std::string_view key, std::string_view value)
{
    return Write(key, Kind::Text, 0, 0, value);
}

bool PreferenceStore::Write(std::string_view key, Kind kind, int64_t i, double f, std::string_view text)
{
    sqlite3_stmt* stmt = Bind(UPSERT, key);
    if (!stmt) {
        WriteFailed("The preference " + Quoted(key) + " was not stored: the store is not open");
        return false;
    }
    switch (kind) {
    case Kind::Int: sqlite3_bind_int64(stmt, 2, i); break;
    case Kind::Float: sqlite3_bind_double(stmt, 2, f); break;
    case Kind::Text:
        sqlite3_bind_text(stmt, 2, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
        break;
    }
    // Outside an explicit transaction each statement commits on its own, and
    // with synchronous=FULL the commit has reached the disk when step returns.
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        WriteFailed("The preference " + Quoted(key) + " was not stored: " + Describe(db, rc));
        return false;
    }
    writeFailureLogged = false;
    return true;
}

bool PreferenceStore::DeleteKey(std::string_view key)
{
    return Run(DELETE_KEY, key, "The preference " + Quoted(key) + " was not deleted");
}

bool PreferenceStore::DeleteAll() { return Run(DELETE_ALL, {}, "The preferences were not deleted"); }

bool PreferenceStore::Run(Statement which, std::string_view key, const std::string& failure)
{
    sqlite3_stmt* stmt = Bind(which, key);
    if (!stmt) {
        WriteFailed(failure + ": the store is not open");
        return false;
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        WriteFailed(failure + ": " + Describe(db, rc));
        return false;
    }
    writeFailureLogged = false;
    return true;
}

void PreferenceStore::WriteFailed(const std::string& message)
{
    if (writeFailureLogged)
        return;
    writeFailureLogged = true;
    const std::string where = inMemory ? std::string("memory") : file.string();
    Log::Error(message + " (store: " + where + "; later failures are not logged until a write succeeds)");
}

} // namespace engine
