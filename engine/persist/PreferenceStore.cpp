#include "engine/persist/PreferenceStore.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/platform/PersistentFolder.h"

namespace engine {

using Value = PreferenceStore::Value;
using Kind = PreferenceStore::Value::Kind;

namespace {

const char* const SCHEMA =
    "CREATE TABLE IF NOT EXISTS preferences(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// The value column is declared without a type on purpose: it then has no
// affinity, so SQLite keeps each value exactly as it was bound (a text of
// digits stays text, a float stays real).
const char* const UPSERT_SQL =
    "INSERT INTO preferences(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
const char* const DELETE_KEY_SQL = "DELETE FROM preferences WHERE key = ?1";
const char* const DELETE_ALL_SQL = "DELETE FROM preferences";
const char* const ALL_ROWS_SQL = "SELECT key, value FROM preferences ORDER BY key";
const char* const ROWS_FROM_END_SQL = "SELECT key, value FROM preferences ORDER BY key DESC";
const char* const ROWS_FROM_END_AFTER_SQL = "SELECT key, value FROM preferences WHERE key > ?1 ORDER BY key DESC";

// How long a connection waits for another program that holds the file. Short,
// so that a held file costs a pause or a quit a fraction of a second at most;
// the writes are kept and tried again.
constexpr int BUSY_WAIT_MS = 100;
constexpr int OPEN_BUSY_WAIT_MS = 1000;

int Primary(int rc) { return rc & 0xff; }

bool IsDamage(int rc) { return Primary(rc) == SQLITE_NOTADB || Primary(rc) == SQLITE_CORRUPT; }

bool IsBusy(int rc) { return Primary(rc) == SQLITE_BUSY || Primary(rc) == SQLITE_LOCKED; }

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

// Every row of the first column of `sql`.
int Column(sqlite3* db, const char* sql, std::vector<std::string>& out)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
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

std::string Quoted(std::string_view key)
{
    constexpr size_t LIMIT = 40;
    std::string shown(key.substr(0, LIMIT));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    return "\"" + shown + (key.size() > LIMIT ? "...\"" : "\"");
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text)
{
    // An empty view may have no storage; bind an empty text, never NULL.
    sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

void BindValue(sqlite3_stmt* stmt, int index, const Value& v)
{
    switch (v.kind) {
    case Kind::Int: sqlite3_bind_int64(stmt, index, v.i); break;
    case Kind::Float: sqlite3_bind_double(stmt, index, v.f); break;
    case Kind::Text: BindText(stmt, index, v.text); break;
    case Kind::Other:
        if (v.isNull)
            sqlite3_bind_null(stmt, index);
        else
            sqlite3_bind_blob(stmt, index, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
        break;
    }
}

Value ColumnValue(sqlite3_stmt* stmt, int column)
{
    Value v;
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        v.kind = Kind::Int;
        v.i = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        v.kind = Kind::Float;
        v.f = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_TEXT: {
        v.kind = Kind::Text;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        v.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
        break;
    }
    case SQLITE_BLOB: {
        v.isNull = false;
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        v.text.assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
        break;
    }
    default: break;
    }
    return v;
}

std::string ColumnKey(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

using Row = std::pair<std::string, Value>;

// Reads (key, value) rows of `sql` until the end or the first error; returns
// SQLITE_DONE at the end, or the error.
int ReadRows(sqlite3* db, const char* sql, const std::string* bound, std::vector<Row>& out)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    if (bound)
        BindText(stmt, 1, *bound);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out.emplace_back(ColumnKey(stmt, 0), ColumnValue(stmt, 1));
    sqlite3_finalize(stmt);
    return rc;
}

enum class Health { Good, Damaged, Busy, Failed };

struct Inspection {
    Health health = Health::Good;
    std::string why;
    bool hasTable = false;
    std::vector<Row> rows;
};

Health Classify(int rc)
{
    if (IsDamage(rc))
        return Health::Damaged;
    if (IsBusy(rc))
        return Health::Busy;
    return Health::Failed;
}

// Whether the file holds this store's table, nothing at all (a new file), or
// something else; `why` describes something else.
enum class Shape { Ours, Empty, Foreign };

Shape ShapeOf(sqlite3* db, int& rc, std::string& why)
{
    std::vector<std::string> names;
    if ((rc = Column(db, "SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'", names)) != SQLITE_OK)
        return Shape::Foreign;
    if (names.empty())
        return Shape::Empty;
    std::vector<std::string> columns;
    if ((rc = Column(db, "SELECT name FROM pragma_table_info('preferences')", columns)) != SQLITE_OK)
        return Shape::Foreign;
    // A later version of the game may add columns beside these two; their
    // values are still read and written.
    auto has = [&](const char* c) { return std::find(columns.begin(), columns.end(), c) != columns.end(); };
    if (has("key") && has("value"))
        return Shape::Ours;
    auto joined = [](const std::vector<std::string>& parts) {
        std::string list;
        for (const std::string& n : parts)
            list += (list.empty() ? "" : ", ") + n;
        return list;
    };
    if (columns.empty())
        why = "it is not a preference store: it holds " + joined(names);
    else
        why = "it is not a preference store: its preferences table has the columns " + joined(columns) +
              ", not key and value";
    return Shape::Foreign;
}

// Checks the file and reads every value, changing nothing in it.
Inspection Inspect(sqlite3* db)
{
    Inspection in;
    auto failed = [&](int rc) {
        in.health = Classify(rc);
        in.why = Describe(db, rc);
        in.rows.clear();
        return in;
    };
    std::string check;
    int rc = Exec(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK)
        return failed(rc);
    if (check != "ok") {
        in.health = Health::Damaged;
        in.why = "the integrity check failed: " + check;
        return in;
    }
    const Shape shape = ShapeOf(db, rc, in.why);
    if (rc != SQLITE_OK)
        return failed(rc);
    if (shape == Shape::Foreign) {
        in.health = Health::Damaged;
        return in;
    }
    in.hasTable = shape == Shape::Ours;
    if (in.hasTable && (rc = ReadRows(db, ALL_ROWS_SQL, nullptr, in.rows)) != SQLITE_DONE)
        return failed(rc);
    return in;
}

// A connection that waits briefly for other programs and, until told
// otherwise, never writes the file back when it closes.
void Configure(sqlite3* db, bool keepFileOnClose)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BUSY_WAIT_MS);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keepFileOnClose ? 1 : 0, nullptr);
}

// Readies an open read-write connection for the store's writes.
bool PrepareForWriting(sqlite3* db, std::string& error)
{
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = "the file or its folder is read-only";
        return false;
    }
    std::string mode;
    int rc = Exec(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc == SQLITE_OK)
        rc = Exec(db, "PRAGMA synchronous=FULL");
    // A long run of small commits must not leave a journal of megabytes on a
    // phone's small data partition.
    if (rc == SQLITE_OK)
        rc = Exec(db, "PRAGMA journal_size_limit=1048576");
    std::string why;
    if (rc == SQLITE_OK && ShapeOf(db, rc, why) != Shape::Ours && rc == SQLITE_OK)
        rc = Exec(db, SCHEMA);
    if (rc != SQLITE_OK) {
        error = Describe(db, rc);
        return false;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return true;
}

// `path` as a URI that opens it read-only without locking or journals: for
// files whose folder cannot take a lock file.
std::string ImmutableUri(const std::filesystem::path& path)
{
    std::string uri = "file:";
    for (unsigned char c : std::filesystem::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?immutable=1";
}

// The journal files that belong to a store file.
constexpr const char* SIDE_FILES[] = {"-wal", "-shm", "-journal"};

std::filesystem::path WithSuffix(const std::filesystem::path& p, const char* suffix) { return p.string() + suffix; }

struct SalvagedRows {
    std::vector<Row> rows;
    bool complete = true;
    std::optional<std::string> lastBeforeGap, firstAfterGap;
};

// Reads what can be read from a copy of the damaged file `source` (made at
// `scratch` and removed again), so the damaged file itself stays as it is.
SalvagedRows ReadDamaged(const std::filesystem::path& source, const std::filesystem::path& scratch)
{
    SalvagedRows out;
    std::error_code ec;
    auto removeScratch = [&] {
        std::filesystem::remove(scratch, ec);
        for (const char* suffix : SIDE_FILES)
            std::filesystem::remove(WithSuffix(scratch, suffix), ec);
    };
    removeScratch();
    if (!std::filesystem::is_regular_file(source, ec))
        return out;
    std::filesystem::copy_file(source, scratch, ec);
    if (ec) {
        out.complete = false;
        return out;
    }
    for (const char* suffix : {"-wal", "-journal"})
        if (std::filesystem::exists(WithSuffix(source, suffix), ec))
            std::filesystem::copy_file(WithSuffix(source, suffix), WithSuffix(scratch, suffix), ec);

    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(scratch.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened == SQLITE_OK) {
        Configure(db, false);
        // Lets a file shorter than its header says be read up to its end.
        Exec(db, "PRAGMA writable_schema=ON");
        int rc = SQLITE_OK;
        std::string why;
        if (ShapeOf(db, rc, why) == Shape::Ours && rc == SQLITE_OK) {
            rc = ReadRows(db, ALL_ROWS_SQL, nullptr, out.rows);
            if (rc != SQLITE_DONE) {
                // The rows up to the damage were read; the rest is read from
                // the other end back to it.
                out.complete = false;
                if (!out.rows.empty())
                    out.lastBeforeGap = out.rows.back().first;
                std::vector<Row> fromEnd;
                ReadRows(db, out.lastBeforeGap ? ROWS_FROM_END_AFTER_SQL : ROWS_FROM_END_SQL,
                         out.lastBeforeGap ? &*out.lastBeforeGap : nullptr, fromEnd);
                if (!fromEnd.empty())
                    out.firstAfterGap = fromEnd.back().first;
                for (auto it = fromEnd.rbegin(); it != fromEnd.rend(); ++it)
                    out.rows.push_back(std::move(*it));
            }
        } else if (rc != SQLITE_OK) {
            out.complete = false;
        }
    } else {
        out.complete = false;
    }
    sqlite3_close(db);
    removeScratch();
    return out;
}

bool MoveAside(const std::filesystem::path& path, std::filesystem::path& moved, std::string& error)
{
    const std::string base = path.string() + ".corrupt-" + UtcStamp();
    std::filesystem::path target = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec) || std::filesystem::is_symlink(target, ec); ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    moved = target;
    // The journal files belong to the damaged file: they go with it, and must
    // not be replayed into the fresh store.
    for (const char* suffix : SIDE_FILES) {
        const std::filesystem::path side = WithSuffix(path, suffix);
        if (!std::filesystem::exists(side, ec))
            continue;
        std::filesystem::rename(side, WithSuffix(target, suffix), ec);
        if (ec)
            std::filesystem::remove(side, ec);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- the writer

// Commits the store's writes on its own thread.
//
// The main thread hands each write over by pushing it onto a lock-free list
// (one compare-and-swap), so a write never waits for the worker, whatever the
// worker is doing or however the system schedules it: no lock is shared with
// it, no memory is freed by the other thread, and, while writes keep coming,
// no system call is made to wake it (it looks for them every 2 ms). The worker takes the
// whole list at once and folds it into one change per key (plus whether
// everything is wiped first): that is the state the writes in order lead to,
// and it is committed as one transaction, so the file moves from one state of
// the run to a later one.
class PreferenceWriter {
public:
    // `db`: a connection ready for writing, or null (the file is opened when
    // writing is next tried). `failing`: the file cannot be written now;
    // nothing is tried before the next Flush().
    PreferenceWriter(std::filesystem::path file, sqlite3* db, bool failing)
        : file(std::move(file)), db(db), failing(failing), failureReported(failing)
    {
        if (db && !PrepareStatements())
            Disconnect();
        // Entries for keys the worker has not seen yet, made now with room
        // for a key, so that a new key's first write allocates nothing.
        pending.changes.reserve(KEPT_ENTRIES * 2);
        for (size_t i = 0; i < KEPT_ENTRIES; ++i) {
            std::string key;
            key.reserve(KEY_ROOM);
            key = std::to_string(i);
            pending.spare.push_back(pending.changes.extract(pending.changes.try_emplace(std::move(key)).first));
        }
        // Nodes for the writes of play are made now: the first ones of a
        // burst then find a node waiting instead of making one.
        for (size_t i = 0; i < KEPT_NODES; ++i) {
            Node* n = new Node;
            n->key.reserve(KEY_ROOM);
            n->next = spare;
            spare = n;
        }
#ifndef __EMSCRIPTEN__
        thread = std::thread([this] { Run(); });
#endif
    }

    ~PreferenceWriter()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        Wake();
        if (thread.joinable())
            thread.join();
        Disconnect();
        for (Node* list : {inbox.exchange(nullptr), returned.exchange(nullptr), spare})
            DeleteAll(list);
    }

    // Main thread.
    void Put(std::string_view key, const Value* value)
    {
        Node* n = Fresh();
        n->op = value ? Op::Put : Op::Erase;
        n->key.assign(key.data() ? key.data() : "", key.size());
        if (value)
            n->value = *value;
        Post(n);
    }

    // Main thread: makes the worker's entry for `key` now, so that its
    // first write in play allocates nothing there. Not a write: it has no
    // number of its own, and nothing waits for it.
    void Expect(std::string_view key)
    {
        Node* n = Fresh();
        n->op = Op::Expect;
        n->key.assign(key.data() ? key.data() : "", key.size());
        Post(n, false);
    }

    // Main thread.
    void Wipe()
    {
        Node* n = Fresh();
        n->op = Op::Wipe;
        Post(n);
    }

    // Main thread: waits until every write handed over so far is committed,
    // or an attempt at them (a retry, if they were failing) has failed.
    bool Flush()
    {
#ifdef __EMSCRIPTEN__
        CommitHere(true);
        std::lock_guard done(mutex);
        return committed >= posted;
#endif
        const uint64_t target = posted;
        std::unique_lock lock(mutex);
        if (committed >= target)
            return true;
        const uint64_t start = attempts;
        retry = true;
        lock.unlock();
        Wake();
        lock.lock();
        settled.wait(lock, [&] { return committed >= target || (failing && failedAt >= target && attempts > start); });
        return committed >= target;
    }

    bool Writing()
    {
        std::lock_guard lock(mutex);
        return !failing;
    }

    // Main thread: writes handed over so far, and how many of them (the
    // oldest ones) are committed.
    uint64_t Posted() const { return posted; }
    uint64_t Committed()
    {
        std::lock_guard lock(mutex);
        return committed;
    }

    // What the worker has to tell the log: the first failure of a run of
    // failures, and the end of one.
    bool TakeReport(std::string& message, bool& isError)
    {
        if (!hasReport.load(std::memory_order_acquire))
            return false;
        std::lock_guard lock(mutex);
        hasReport.store(false, std::memory_order_relaxed);
        message = std::move(report);
        isError = reportIsError;
        return true;
    }

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // A key's latest change: a value, or none for a deletion; `due` until
    // it is committed.
    struct Change {
        bool due = false;
        std::optional<Value> value;
    };
    struct Batch {
        bool wipe = false;
        size_t due = 0; // entries of `changes` still to commit
        // Entries stay once committed (no longer due) with their buffers, so
        // that the next writes of the same keys allocate nothing.
        using Changes = std::unordered_map<std::string, Change, KeyHash, std::equal_to<>>;
        Changes changes;
        std::vector<Changes::node_type> spare; // entries made up front, for keys not seen yet
        bool Empty() const { return !wipe && due == 0; }
        Changes::iterator Add(const std::string& key)
        {
            if (spare.empty())
                return changes.try_emplace(key).first;
            Changes::node_type entry = std::move(spare.back());
            spare.pop_back();
            entry.key().assign(key);
            entry.mapped() = Change{};
            return changes.insert(std::move(entry)).position;
        }
        void Settle()
        {
            wipe = false;
            due = 0;
            for (auto& entry : changes)
                entry.second.due = false;
        }
    };
    enum class Op { Put, Erase, Wipe, Expect };
    struct Node {
        Node* next = nullptr;
        uint64_t seq = 0;
        Op op = Op::Put;
        std::string key;
        Value value;
    };

    static void DeleteAll(Node* n)
    {
        while (n) {
            Node* next = n->next;
            delete n;
            n = next;
        }
    }

    // Main thread: a node for the next write. Nodes go back and forth
    // between the two threads and keep their text buffers, so a steady run
    // of writes allocates nothing, and neither thread ever frees memory the
    // other one allocated (which would make each wait on the other's
    // allocator).
    Node* Fresh()
    {
        if (!spare) {
            spare = returned.exchange(nullptr, std::memory_order_acquire);
            // Only a few are kept (after a burst of writes, say).
            size_t kept = 0;
            for (Node* n = spare; n; n = n->next)
                if (++kept == KEPT_NODES) {
                    DeleteAll(n->next);
                    n->next = nullptr;
                    break;
                }
        }
        if (!spare)
            return new Node;
        Node* n = spare;
        spare = n->next;
        n->next = nullptr;
        return n;
    }

    // `counted`: a write, which Flush() waits for; otherwise the node takes
    // the number of the write before it.
    void Post(Node* n, bool counted = true)
    {
        n->seq = counted ? ++posted : posted;
        n->next = inbox.load(std::memory_order_relaxed);
        // Sequentially consistent, as is the worker's going to sleep: either
        // it sees this write before it sleeps, or this sees it asleep.
        while (!inbox.compare_exchange_weak(n->next, n, std::memory_order_seq_cst, std::memory_order_relaxed)) {
        }
        if (asleep.load(std::memory_order_seq_cst))
            Wake();
        CommitHere(false);
    }

    // Wakes the worker at once.
    void Wake()
    {
        {
            std::lock_guard lock(sleepMutex);
            wakeRequested = true;
        }
        wake.notify_one();
    }

    // Worker: folds what was handed over into `pending`, oldest first.
    // Returns the sequence number of the newest write taken, or 0.
    uint64_t Drain()
    {
        Node* n = inbox.exchange(nullptr, std::memory_order_acquire);
        if (!n)
            return 0;
        const uint64_t newest = n->seq;
        Node* oldest = nullptr;
        while (n) {
            Node* next = n->next;
            n->next = oldest;
            oldest = n;
            n = next;
        }
        // The nodes are copied from, not moved from: their buffers go back
        // to the main thread with them.
        Node* last = nullptr;
        for (n = oldest; n; last = n, n = n->next) {
            if (n->op == Op::Wipe) {
                pending.Settle();
                pending.wipe = true;
                continue;
            }
            auto it = pending.changes.find(n->key);
            if (it == pending.changes.end())
                it = pending.Add(n->key);
            if (n->op == Op::Expect)
                continue; // the entry is there, not due
            Change& change = it->second;
            if (!change.due) {
                change.due = true;
                ++pending.due;
            }
            if (n->op == Op::Put)
                change.value = n->value;
            else
                change.value.reset();
        }
        last->next = returned.load(std::memory_order_relaxed);
        while (!returned.compare_exchange_weak(last->next, oldest, std::memory_order_release,
                                               std::memory_order_relaxed)) {
        }
        return newest;
    }

    void Run()
    {
        auto lastWork = std::chrono::steady_clock::now();
        for (;;) {
            {
                // Whatever a wake asked for so far is looked at below.
                std::lock_guard lock(sleepMutex);
                wakeRequested = false;
            }
            bool tryNow = false, stop = false;
            {
                std::lock_guard lock(mutex);
                // Read before draining: a flush that asked for a retry is
                // answered by an attempt that includes every write before it.
                tryNow = !failing || retry;
                stop = stopping;
                if (tryNow)
                    retry = false;
            }
            if (Step(tryNow)) {
                lastWork = std::chrono::steady_clock::now();
                continue;
            }
            if (stop)
                return;
            // While writes keep coming the worker looks for them on its own
            // every few milliseconds, so that a write never wakes it: waking
            // a thread is a system call, and the woken thread may take the
            // main thread's processor for the length of a commit. After a
            // quiet spell it sleeps until the next write wakes it.
            std::unique_lock lock(sleepMutex);
            if (std::chrono::steady_clock::now() - lastWork < AWAKE_AFTER_WORK) {
                wake.wait_for(lock, LOOK_EVERY, [&] { return wakeRequested; });
            } else {
                asleep.store(true, std::memory_order_seq_cst);
                if (!inbox.load(std::memory_order_seq_cst))
                    wake.wait(lock, [&] { return wakeRequested; });
                asleep.store(false, std::memory_order_relaxed);
            }
        }
    }

    // Folds in what was handed over and, if `tryNow`, commits it. False when
    // there was nothing to do.
    bool Step(bool tryNow)
    {
        if (const uint64_t newest = Drain())
            taken = newest;
        if (pending.Empty() || !tryNow)
            return false;
        std::string error;
        const bool ok = Commit(pending, error);
        if (ok)
            pending.Settle();
        std::lock_guard lock(mutex);
        ++attempts;
        if (ok) {
            committed = taken;
            if (failing)
                Report("The preferences are stored in " + file.string() + " again", false);
            failing = false;
            failureReported = false;
        } else {
            // What failed stays in `pending`, in front of what comes next.
            failedAt = taken;
            failing = true;
            if (!failureReported) {
                failureReported = true;
                Report("The preferences cannot be stored in " + file.string() + " (" + error +
                           "); they are kept in memory and written again at the next pause",
                       true);
            }
        }
        settled.notify_all();
        return true;
    }

    // Without threads (the browser) every write is committed where it is
    // made, into the in-memory file system; the folder then goes to the
    // browser's storage in the background.
    void CommitHere([[maybe_unused]] bool retrying)
    {
#ifdef __EMSCRIPTEN__
        bool tryNow = false;
        {
            std::lock_guard lock(mutex);
            tryNow = !failing || retrying;
        }
        if (Step(tryNow))
            PersistentFolder::Flush();
#endif
    }

    void Report(std::string message, bool isError)
    {
        report = std::move(message);
        reportIsError = isError;
        hasReport.store(true, std::memory_order_release);
    }

    bool Commit(const Batch& batch, std::string& error)
    {
        if (!db && !Connect(error))
            return false;
        int rc = Exec(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK && batch.wipe)
            rc = Step(wipeStmt);
        for (auto it = batch.changes.begin(); rc == SQLITE_OK && it != batch.changes.end(); ++it) {
            const Change& change = it->second;
            if (!change.due)
                continue;
            sqlite3_stmt* stmt = change.value ? upsertStmt : deleteStmt;
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            BindText(stmt, 1, it->first);
            if (change.value)
                BindValue(stmt, 2, *change.value);
            rc = Step(stmt);
        }
        // With synchronous=FULL the commit has reached the disk when it returns.
        if (rc == SQLITE_OK)
            rc = Exec(db, "COMMIT");
        if (rc == SQLITE_OK)
            return true;
        error = Describe(db, rc);
        if (!sqlite3_get_autocommit(db))
            Exec(db, "ROLLBACK");
        // Anything but another program holding the file may need a new
        // connection (the file may have become writable, or been replaced).
        if (!IsBusy(rc))
            Disconnect();
        return false;
    }

    static int Step(sqlite3_stmt* stmt)
    {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    bool Connect(std::string& error)
    {
        std::error_code ec;
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            error = "the folder cannot be created: " + ec.message();
            return false;
        }
        const int rc = sqlite3_open_v2(file.string().c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            error = Describe(db, rc);
            Disconnect();
            return false;
        }
        Configure(db, false);
        if (!PrepareForWriting(db, error) || !PrepareStatements()) {
            if (error.empty())
                error = Describe(db, sqlite3_errcode(db));
            Disconnect();
            return false;
        }
        return true;
    }

    bool PrepareStatements()
    {
        return sqlite3_prepare_v3(db, UPSERT_SQL, -1, SQLITE_PREPARE_PERSISTENT, &upsertStmt, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v3(db, DELETE_KEY_SQL, -1, SQLITE_PREPARE_PERSISTENT, &deleteStmt, nullptr) ==
                   SQLITE_OK &&
               sqlite3_prepare_v3(db, DELETE_ALL_SQL, -1, SQLITE_PREPARE_PERSISTENT, &wipeStmt, nullptr) == SQLITE_OK;
    }

    void Disconnect()
    {
        for (sqlite3_stmt** stmt : {&upsertStmt, &deleteStmt, &wipeStmt}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
        sqlite3_close(db);
        db = nullptr;
    }

    const std::filesystem::path file;
    // Used by the worker only (and by the constructor and destructor).
    sqlite3* db = nullptr;
    sqlite3_stmt* upsertStmt = nullptr;
    sqlite3_stmt* deleteStmt = nullptr;
    sqlite3_stmt* wipeStmt = nullptr;

    // Handed over by the main thread.
    // The three words both threads touch share one cache line, so that a
    // write moves one line between the processors, not three.
    alignas(64) std::atomic<Node*> inbox{nullptr};
    std::atomic<Node*> returned{nullptr}; // taken, back for the main thread to use again
    std::atomic<bool> asleep{false};      // the worker waits for a wake (see Run())
    alignas(64) Node* spare = nullptr;    // main thread only
    static constexpr size_t KEPT_NODES = 64;
    static constexpr size_t KEY_ROOM = 48; // bytes of key each node made up front holds
    static constexpr size_t KEPT_ENTRIES = 32;
    // How the worker waits for work (see Run()).
    static constexpr std::chrono::milliseconds LOOK_EVERY{2};
    static constexpr std::chrono::seconds AWAKE_AFTER_WORK{1};
    std::mutex sleepMutex; // held only around the worker's going to sleep, never while it works
    std::condition_variable wake;
    bool wakeRequested = false;
    uint64_t posted = 0;             // writes handed over (main thread only)
    // The worker's own.
    Batch pending;      // folded, not yet committed
    uint64_t taken = 0; // the newest write folded into `pending`

    std::mutex mutex;
    std::condition_variable settled; // Flush() waits for an attempt to end
    uint64_t committed = 0;          // writes on disk
    uint64_t failedAt = 0;           // writes covered by the last failed attempt
    uint64_t attempts = 0;
    bool failing;
    bool failureReported;
    bool retry = false;
    bool stopping = false;
    std::string report;
    bool reportIsError = false;
    std::atomic<bool> hasReport{false};
    std::thread thread; // last: it starts once everything above is set
};

// ---------------------------------------------------------------- the store

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore()
{
    // The shared store goes at exit, possibly after the log: nothing is
    // logged from here (the quit's flush has reported any trouble).
    if (writer)
        writer->Flush();
    writer.reset();
}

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
    notOpenLogged = false;
    movedAside.clear();
    file = path;
    open = true;
    const PreferenceOpen how = OpenFile(path);
    // Entries for keys first written later, made in a map of their own (so
    // that no key held can be touched) and kept with room for a usual key.
    ValueMap maker;
    for (size_t i = 0; i < SPARE_ENTRIES; ++i) {
        std::string key;
        key.reserve(SPARE_KEY_ROOM);
        key = std::to_string(i);
        spare.push_back(maker.extract(maker.try_emplace(std::move(key)).first));
    }
    values.reserve(values.size() + spare.size());
    return how;
}

PreferenceOpen PreferenceStore::OpenFile(const std::filesystem::path& path)
{
    const std::string where = path.string();
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        return StartUnwritten(PreferenceOpen::InMemory,
                              "The preference folder " + path.parent_path().string() + " cannot be created (" +
                                  ec.message() +
                                  "); preferences are kept in memory, and the folder is tried again at each pause",
                              true);
    if (std::filesystem::is_directory(path, ec))
        return Salvage(path, "it is a folder, not a file");

    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(where.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Inspection in;
    if (rc == SQLITE_OK) {
        // Until the file is known to be sound nothing may change in it: a
        // damaged file is kept exactly as it was found.
        Configure(db, true);
        // Starting may wait a little longer than a write for another program
        // to let go: without reading the file the run cannot use it at all.
        sqlite3_busy_timeout(db, OPEN_BUSY_WAIT_MS);
        in = Inspect(db);
        sqlite3_busy_timeout(db, BUSY_WAIT_MS);
    } else {
        in.health = Health::Failed;
        in.why = Describe(db, rc);
    }
    if (in.health == Health::Damaged) {
        sqlite3_close(db);
        return Salvage(path, in.why);
    }
    // A file that could not be read is never written either: values set in
    // a run that started from the defaults would overwrite the progress it
    // holds.
    if (in.health == Health::Busy) {
        sqlite3_close(db);
        return StartUnwritten(PreferenceOpen::InMemory,
                              "The preference store " + where + " is held by another program (" + in.why +
                                  "); it is left as it is, and preferences are kept in memory for this run only",
                              false);
    }
    if (in.health == Health::Failed) {
        // No lock or journal can be made beside it (a read-only or full
        // folder): read it as it is.
        sqlite3_close(db);
        db = nullptr;
        const std::string failure = in.why;
        rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            Configure(db, true);
            in = Inspect(db);
        }
        sqlite3_close(db);
        if (rc != SQLITE_OK || in.health != Health::Good) {
            // Where there is no file yet (a folder that cannot be written)
            // nothing can be overwritten, and the run's values are written
            // once the folder allows it.
            const bool absent = !std::filesystem::exists(path, ec) || std::filesystem::file_size(path, ec) == 0;
            return StartUnwritten(PreferenceOpen::InMemory,
                                  "The preference store " + where + " cannot be opened (" + failure + "); " +
                                      (absent ? "preferences are kept in memory, and the file is tried again at "
                                                "each pause"
                                              : "it is left as it is, and preferences are kept in memory for this "
                                                "run only"),
                                  absent);
        }
        Keep(in.rows);
        return StartUnwritten(PreferenceOpen::Unwritable,
                              "The preference store " + where + " cannot be written (" + failure +
                                  "); its values are used, and the run's changes are kept in memory and written "
                                  "again at each pause",
                              true);
    }

    Keep(in.rows);
    std::string error;
    if (!PrepareForWriting(db, error)) {
        sqlite3_close(db);
        return StartUnwritten(PreferenceOpen::Unwritable,
                              "The preference store " + where + " cannot be written (" + error +
                                  "); its values are used, and the run's changes are kept in memory and written "
                                  "again at each pause",
                              true);
    }
    writer = std::make_unique<PreferenceWriter>(path, db, false);
    return PreferenceOpen::Opened;
}

void PreferenceStore::Keep(std::vector<std::pair<std::string, Value>>& rows)
{
    values.reserve(values.size() + rows.size());
    for (auto& row : rows)
        values.insert_or_assign(std::move(row.first), std::move(row.second));
    rows.clear();
}

PreferenceOpen PreferenceStore::StartUnwritten(PreferenceOpen how, const std::string& message, bool retry)
{
    Log::Error("{}", message);
    if (retry)
        writer = std::make_unique<PreferenceWriter>(file, nullptr, true);
    return how;
}

PreferenceOpen PreferenceStore::Salvage(const std::filesystem::path& path, const std::string& why)
{
    const std::string where = path.string();
    std::string moveError;
    std::filesystem::path moved;
    if (!MoveAside(path, moved, moveError)) {
        // It stays where it is, untouched; what can be read from a copy of it
        // is used for this run, and nothing is written into it.
        const std::filesystem::path scratch =
            std::filesystem::temp_directory_path() / ("prefs-salvage-" + std::to_string(getpid()) + ".db");
        SalvagedRows salvaged = ReadDamaged(path, scratch);
        const size_t kept = salvaged.rows.size();
        for (Row& row : salvaged.rows)
            values.insert_or_assign(std::move(row.first), std::move(row.second));
        return StartUnwritten(PreferenceOpen::InMemory,
                              "The preference store " + where + " is damaged (" + why +
                                  ") and cannot be moved aside (" + moveError + "); the " + std::to_string(kept) +
                                  " values that could be read are used for this run only",
                              false);
    }
    movedAside = moved;
    SalvagedRows salvaged = ReadDamaged(moved, WithSuffix(path, ".salvage"));

    std::string lost;
    if (salvaged.rows.empty())
        lost = "no value could be read from it";
    else if (salvaged.complete)
        lost = "no value was lost";
    else if (salvaged.lastBeforeGap && salvaged.firstAfterGap)
        lost = "the values with keys after " + Quoted(*salvaged.lastBeforeGap) + " and before " +
               Quoted(*salvaged.firstAfterGap) + " (in byte order) could not be read";
    else if (salvaged.lastBeforeGap)
        lost = "the values with keys after " + Quoted(*salvaged.lastBeforeGap) + " (in byte order) could not be read";
    else
        lost = "the values with keys before " + Quoted(*salvaged.firstAfterGap) + " (in byte order) could not be read";
    Log::Error("The preference store {} is damaged ({}); it was moved aside unchanged to {}, and a fresh store keeps "
               "the {} values that could be read: {}",
               where, why, moved.string(), salvaged.rows.size(), lost);

    const PreferenceOpen fresh = OpenFile(path);
    for (Row& row : salvaged.rows) {
        if (writer)
            writer->Put(row.first, &row.second);
        values.insert_or_assign(std::move(row.first), std::move(row.second));
    }
    if (writer)
        writer->Flush();
    ReportWriter();
    return fresh == PreferenceOpen::Opened ? PreferenceOpen::Recovered : fresh;
}

void PreferenceStore::Expect(std::initializer_list<std::string_view> keys)
{
    if (!open)
        return;
    for (std::string_view key : keys) {
        if (values.find(key) != values.end() || Room(key) != room.end())
            continue;
        // A node made in the map and taken out again: the key is not held,
        // and its first write puts the node back.
        room.push_back(values.extract(values.try_emplace(std::string(key)).first));
    }
    values.reserve(values.size() + room.size() + spare.size());
    if (!writer)
        return;
    for (std::string_view key : keys)
        writer->Expect(key);
    for (const auto& entry : values)
        writer->Expect(entry.first);
}

std::vector<PreferenceStore::ValueMap::node_type>::iterator PreferenceStore::Room(std::string_view key)
{
    return std::find_if(room.begin(), room.end(), [&](const ValueMap::node_type& n) { return n.key() == key; });
}

void PreferenceStore::Close()
{
    if (writer) {
        writer->Flush();
        ReportWriter();
        writer.reset();
    }
    room.clear();
    spare.clear();
    values.clear();
    warned.clear();
    open = false;
}

bool PreferenceStore::IsPersistent() const { return open && writer && writer->Writing(); }

uint64_t PreferenceStore::WritesMade() const { return open && writer ? writer->Posted() : 0; }

uint64_t PreferenceStore::WritesOnDisk() const { return open && writer ? writer->Committed() : 0; }

bool PreferenceStore::Ready()
{
    if (!open && openDefaultOnUse)
        Open(DefaultFile());
    return open;
}

bool PreferenceStore::Flush()
{
    if (!open)
        return true;
    if (!writer)
        return false;
    const bool done = writer->Flush();
    ReportWriter();
    return done;
}

void PreferenceStore::ReportWriter()
{
    std::string message;
    bool isError = false;
    if (writer && writer->TakeReport(message, isError))
        Log::Write(isError ? LogLevel::Error : LogLevel::Info, nullptr, "{}", message);
}

const Value* PreferenceStore::Find(std::string_view key)
{
    if (!Ready())
        return nullptr;
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

void PreferenceStore::WarnOnce(std::string_view key, const std::string& message)
{
    if (warned.find(key) != warned.end())
        return;
    warned.emplace(key);
    Log::Warning("{}", message);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue)
{
    const Value* v = Find(key);
    if (!v || v->kind != Kind::Int)
        return defaultValue;
    if (v->i >= INT_MIN && v->i <= INT_MAX)
        return static_cast<int>(v->i);
    const int clamped = v->i < 0 ? INT_MIN : INT_MAX;
    WarnOnce(key, "The preference " + Quoted(key) + " holds " + std::to_string(v->i) +
                      ", beyond the range of a whole number; it reads as " + std::to_string(clamped));
    return clamped;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue)
{
    const Value* v = Find(key);
    if (!v || v->kind != Kind::Float)
        return defaultValue;
    if (std::isnan(v->f))
        return defaultValue;
    if (std::fabs(v->f) <= static_cast<double>(FLT_MAX))
        return static_cast<float>(v->f);
    const float clamped = v->f < 0 ? -FLT_MAX : FLT_MAX;
    char text[128];
    std::snprintf(text, sizeof text, "%g, beyond the range of a float; it reads as %g", v->f,
                  static_cast<double>(clamped));
    WarnOnce(key, "The preference " + Quoted(key) + " holds " + text);
    return clamped;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue)
{
    const Value* v = Find(key);
    if (!v || v->kind != Kind::Text)
        return std::string(defaultValue);
    return v->text;
}

bool PreferenceStore::HasKey(std::string_view key) { return Find(key) != nullptr; }

bool PreferenceStore::SetInt(std::string_view key, int value)
{
    Value v;
    v.kind = Kind::Int;
    v.i = value;
    return Put(key, std::move(v));
}

bool PreferenceStore::SetFloat(std::string_view key, float value)
{
    Value v;
    v.kind = Kind::Float;
    v.f = value;
    return Put(key, std::move(v));
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value)
{
    Value v;
    v.kind = Kind::Text;
    v.text.assign(value.data() ? value.data() : "", value.size());
    return Put(key, std::move(v));
}

bool PreferenceStore::Put(std::string_view key, Value value)
{
    if (!Ready())
        return NotOpen("The preference " + Quoted(key) + " was not stored");
    ReportWriter();
    if (writer)
        writer->Put(key, &value);
    const auto it = values.find(key);
    if (it != values.end()) {
        it->second = std::move(value);
    } else if (const auto made = Room(key); made != room.end()) {
        made->mapped() = std::move(value);
        values.insert(std::move(*made));
        // The order of what is left does not matter.
        std::swap(*made, room.back());
        room.pop_back();
    } else if (!spare.empty()) {
        ValueMap::node_type entry = std::move(spare.back());
        spare.pop_back();
        entry.key().assign(key.data() ? key.data() : "", key.size());
        entry.mapped() = std::move(value);
        values.insert(std::move(entry));
    } else {
        values.emplace(std::string(key), std::move(value));
    }
    if (!warned.empty())
        if (const auto w = warned.find(key); w != warned.end())
            warned.erase(w);
    return true;
}

bool PreferenceStore::DeleteKey(std::string_view key)
{
    if (!Ready())
        return NotOpen("The preference " + Quoted(key) + " was not deleted");
    ReportWriter();
    const auto it = values.find(key);
    if (it != values.end())
        values.erase(it);
    if (writer)
        writer->Put(key, nullptr);
    return true;
}

bool PreferenceStore::DeleteAll()
{
    if (!Ready())
        return NotOpen("The preferences were not deleted");
    ReportWriter();
    values.clear();
    warned.clear();
    if (writer)
        writer->Wipe();
    return true;
}

bool PreferenceStore::NotOpen(std::string_view what)
{
    if (!notOpenLogged) {
        notOpenLogged = true;
        Log::Error("{}: the store is not open (later failures are not logged)", what);
    }
    return false;
}

} // namespace engine
