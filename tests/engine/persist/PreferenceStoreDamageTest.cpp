// A store file that is damaged, or that cannot be written: the game still
// starts, one error says what happened, and every value that is still intact
// is kept.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include <sqlite3.h>

#include "support/StoreFixture.h"

using engine::LogLevel;
using engine::PreferenceOpen;
using engine::PreferenceStore;
namespace fs = std::filesystem;

namespace {

constexpr int KEYS = 1500;
constexpr size_t PAGE = 4096;

std::string Key(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "key%04d", i);
    return text;
}

std::string ValueOf(int i) { return "value " + std::to_string(i) + std::string(40, '.'); }

// A store of KEYS text values, closed (so everything is in the main file).
void BuildStore(const fs::path& file)
{
    PreferenceStore s;
    ASSERT_EQ(s.Open(file), PreferenceOpen::Opened);
    for (int i = 0; i < KEYS; ++i)
        s.SetString(Key(i), ValueOf(i));
    ASSERT_TRUE(s.Flush());
    s.Close();
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
}

// The store's leaf pages in key order: page number and the keys on it. The
// store's tree has one interior page (asserted by the caller): its cells
// hold the keys between two leaves.
struct Leaf {
    int page;
    int firstKey, lastKey;
};

std::vector<Leaf> Leaves(const fs::path& file, int& interiorPages)
{
    std::vector<Leaf> leaves;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT pageno, ncell, pagetype FROM dbstat WHERE name = 'preferences' ORDER BY path", -1,
                       &stmt, nullptr);
    int next = 0;
    interiorPages = 0;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        if (type != "leaf") {
            ++interiorPages;
            continue;
        }
        const int cells = sqlite3_column_int(stmt, 1);
        leaves.push_back(Leaf{sqlite3_column_int(stmt, 0), next, next + cells - 1});
        next += cells + 1; // and the interior cell after it
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return leaves;
}

// The keys before the first and after the last of the `damaged` leaves: what
// stays readable when those leaves are lost.
std::set<int> KeysAround(const std::vector<Leaf>& leaves, const std::function<bool(const Leaf&)>& damaged)
{
    int first = KEYS, last = -1;
    for (const Leaf& l : leaves)
        if (damaged(l)) {
            first = std::min(first, l.firstKey);
            last = std::max(last, l.lastKey);
        }
    std::set<int> keys;
    for (int i = 0; i < KEYS; ++i)
        if (i < first || i > last)
            keys.insert(i);
    return keys;
}

// A small file system mounted over a folder for one test, where the machine
// lets the test mount one.
class Mount {
public:
    Mount(const fs::path& where, const char* size) : where(where), options(std::string("size=") + size)
    {
        fs::create_directories(where);
        mounted = mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~Mount()
    {
        if (mounted)
            umount2(where.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted; }
    bool SetReadOnly(bool readOnly)
    {
        return mount("tmpfs", where.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), options.c_str()) == 0;
    }

private:
    fs::path where;
    std::string options;
    bool mounted = false;
};

// What a case leaves in the folder before the game starts.
struct Damage {
    std::set<int> intact;                // keys whose values must still be there
    std::optional<std::string> bytes;    // the damaged file's bytes, when it is moved aside
    bool folder = false;                 // a folder stands where the file should be
    std::function<void()> repair;        // undoes a cause that is not damage (read-only, full, held)
    std::string skip;                    // why the case cannot run here
};

struct StoreSite {
    fs::path folder;
    fs::path file;
    std::vector<Leaf> leaves;
    std::unique_ptr<Mount> mount;
    sqlite3* other = nullptr;
};

struct Case {
    const char* name;
    bool damaged; // moved aside and salvaged, rather than used as it is
    std::function<Damage(StoreSite&)> make;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::set<int> AllKeys()
{
    std::set<int> all;
    for (int i = 0; i < KEYS; ++i)
        all.insert(i);
    return all;
}

std::string Rewrite(const fs::path& file, const std::function<void(std::string&)>& change)
{
    std::string bytes = ReadBytes(file);
    change(bytes);
    WriteBytes(file, bytes);
    return bytes;
}

const Leaf& Middle(const StoreSite& s) { return s.leaves[s.leaves.size() / 2]; }

Damage Truncated(StoreSite& s)
{
    // Cut the file before the middle leaf's page: that page and every later
    // one are gone.
    const int cut = Middle(s).page - 1;
    Damage d;
    d.intact = KeysAround(s.leaves, [&](const Leaf& l) { return l.page > cut; });
    d.bytes = Rewrite(s.file, [&](std::string& b) { b.resize(static_cast<size_t>(cut) * PAGE); });
    return d;
}

Damage ZeroedPage(StoreSite& s)
{
    const Leaf& hit = Middle(s);
    Damage d;
    d.intact = KeysAround(s.leaves, [&](const Leaf& l) { return l.page == hit.page; });
    d.bytes = Rewrite(s.file, [&](std::string& b) {
        std::memset(b.data() + static_cast<size_t>(hit.page - 1) * PAGE, 0, PAGE);
    });
    return d;
}

Damage FlippedBits(StoreSite& s)
{
    // Bits of the page header of one leaf (its kind and its cell count).
    const Leaf& hit = s.leaves[s.leaves.size() / 3];
    Damage d;
    d.intact = KeysAround(s.leaves, [&](const Leaf& l) { return l.page == hit.page; });
    d.bytes = Rewrite(s.file, [&](std::string& b) {
        const size_t at = static_cast<size_t>(hit.page - 1) * PAGE;
        b[at] ^= 0x40;
        b[at + 3] ^= 0x11;
    });
    return d;
}

Damage ZeroedFile(StoreSite& s)
{
    Damage d;
    d.bytes = Rewrite(s.file, [](std::string& b) { std::fill(b.begin(), b.end(), '\0'); });
    return d;
}

Damage RandomBytes(StoreSite& s)
{
    Damage d;
    d.bytes = Rewrite(s.file, [](std::string& b) {
        std::mt19937 random(7);
        for (char& c : b)
            c = static_cast<char>(random());
    });
    return d;
}

Damage Folder(StoreSite& s)
{
    fs::remove(s.file);
    fs::create_directory(s.file);
    WriteBytes(s.file / "inside.txt", "kept");
    Damage d;
    d.folder = true;
    return d;
}

Damage ForeignDatabase(StoreSite& s)
{
    // Some other program's SQLite file, with a table of the same name.
    fs::remove(s.file);
    sqlite3* db = nullptr;
    sqlite3_open(s.file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE preferences(name TEXT, amount INTEGER); INSERT INTO preferences VALUES('a', 1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Damage d;
    d.bytes = ReadBytes(s.file);
    return d;
}

Damage ReadOnly(StoreSite& s)
{
    Damage d;
    if (!s.mount->Mounted() || !s.mount->SetReadOnly(true)) {
        d.skip = "this machine does not let the test mount a read-only file system";
        return d;
    }
    d.intact = AllKeys();
    Mount* mount = s.mount.get();
    d.repair = [mount] { ASSERT_TRUE(mount->SetReadOnly(false)); };
    return d;
}

Damage FullDisk(StoreSite& s)
{
    Damage d;
    if (!s.mount->Mounted()) {
        d.skip = "this machine does not let the test mount a small file system";
        return d;
    }
    const fs::path filler = s.folder / "filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(PAGE, 'f');
        while (out.write(block.data(), block.size()))
            out.flush();
    }
    d.intact = AllKeys();
    d.repair = [filler] { fs::remove(filler); };
    return d;
}

Damage HeldByAnotherProgram(StoreSite& s)
{
    // Another copy of the game in the middle of a write.
    sqlite3_open(s.file.c_str(), &s.other);
    sqlite3_exec(s.other, "BEGIN IMMEDIATE; INSERT INTO preferences VALUES('theirs', 1);", nullptr, nullptr, nullptr);
    Damage d;
    d.intact = AllKeys();
    sqlite3* other = s.other;
    d.repair = [other] { sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr); };
    return d;
}

const Case CASES[] = {
    {"Truncated", true, &Truncated},
    {"ZeroedPage", true, &ZeroedPage},
    {"FlippedBits", true, &FlippedBits},
    {"ZeroedFile", true, &ZeroedFile},
    {"RandomBytes", true, &RandomBytes},
    {"Folder", true, &Folder},
    {"ForeignDatabase", true, &ForeignDatabase},
    {"ReadOnly", false, &ReadOnly},
    {"FullDisk", false, &FullDisk},
    {"HeldByAnotherProgram", false, &HeldByAnotherProgram},
};

class DamagedStore : public PreferenceStoreTest, public testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        store.Close();
        if (setup.other)
            sqlite3_close(setup.other);
        setup.mount.reset();
        PreferenceStoreTest::TearDown();
    }
    StoreSite setup;
};

} // namespace

TEST_P(DamagedStore, GameStartsLogsOneErrorAndKeepsEveryIntactValue)
{
    const Case& c = GetParam();
    setup.folder = folder;
    const bool onMount = std::string(c.name) == "ReadOnly" || std::string(c.name) == "FullDisk";
    if (onMount) {
        setup.folder = folder / "mounted";
        setup.mount = std::make_unique<Mount>(setup.folder, "16m");
        if (!setup.mount->Mounted())
            GTEST_SKIP() << "this machine does not let the test mount a small file system";
    }
    setup.file = setup.folder / "prefs.db";
    BuildStore(setup.file);
    int interiorPages = 0;
    setup.leaves = Leaves(setup.file, interiorPages);
    ASSERT_GT(setup.leaves.size(), 8u) << "the store should span many pages";
    ASSERT_EQ(interiorPages, 1) << "the cases expect a tree of two levels";
    const Damage damage = c.make(setup);
    if (!damage.skip.empty())
        GTEST_SKIP() << damage.skip;
    // A journal left beside a damaged file must not get in the fresh store's way.
    if (c.damaged)
        WriteBytes(setup.file.string() + "-wal", "stale journal");
    log.Clear();

    // The game starts.
    const PreferenceOpen opened = store.Open(setup.file);
    if (c.damaged)
        EXPECT_EQ(opened, PreferenceOpen::Recovered);
    else
        EXPECT_NE(opened, PreferenceOpen::Recovered);

    // Every intact value is there; nothing that is there is wrong.
    for (int i : damage.intact)
        EXPECT_EQ(store.GetString(Key(i), "<lost>"), ValueOf(i)) << Key(i);
    for (int i = 0; i < KEYS; ++i)
        if (store.HasKey(Key(i))) {
            EXPECT_EQ(store.GetString(Key(i)), ValueOf(i)) << Key(i);
        }
    EXPECT_GE(store.Count(), damage.intact.size());
    EXPECT_LE(store.Count(), static_cast<size_t>(KEYS));
    if (!damage.intact.empty() && c.damaged) {
        EXPECT_LT(store.Count(), static_cast<size_t>(KEYS)) << "the damage should have cost some values";
    }

    // The run goes on; by the first pause one clear error has been logged.
    EXPECT_TRUE(store.SetInt("CurrentMoney", 77));
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 77);
    EXPECT_EQ(store.Flush(), !damage.repair);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, setup.file.string()));
    for (const auto& e : log.entries)
        if (e.level == LogLevel::Error)
            std::cout << "  logged: " << e.message << "\n";

    if (c.damaged) {
        // The damaged file is kept aside exactly as it was found, with its journal.
        const auto aside = MovedAside(setup.folder);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(store.MovedAsideFile(), aside[0]);
        EXPECT_TRUE(log.Contains(LogLevel::Error, aside[0].string()));
        if (damage.bytes) {
            EXPECT_TRUE(ReadBytes(aside[0]) == *damage.bytes) << "the damaged file was changed";
        }
        if (damage.folder) {
            EXPECT_EQ(ReadBytes(aside[0] / "inside.txt"), "kept");
        }
        EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), "stale journal");
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::to_string(store.Count() - 1) + " values"));
    }

    // Once the cause is gone, the next pause writes the run's values.
    if (damage.repair) {
        damage.repair();
        EXPECT_TRUE(store.Flush());
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
    const size_t count = store.Count();
    store.Close();
    log.Clear();
    ASSERT_EQ(store.Open(setup.file), PreferenceOpen::Opened);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 77);
    EXPECT_EQ(store.Count(), count);
    for (int i : damage.intact)
        EXPECT_EQ(store.GetString(Key(i), "<lost>"), ValueOf(i)) << Key(i);
    EXPECT_FALSE(store.HasKey("theirs"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStore, testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, StoreHeldWhollyByAnotherProgramIsLeftAsItIs)
{
    BuildStore(file);
    // Exclusive locking keeps even readers out.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    EXPECT_EQ(store.Open(file), PreferenceOpen::InMemory);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "held by another program"));
    // The run goes on from the defaults...
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 0);
    store.SetInt("CurrentMoney", 9);
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 9);

    // ...and never writes those values over the progress it could not read,
    // even once the file is free.
    sqlite3_close(other);
    EXPECT_FALSE(store.Flush());
    store.Close();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_FALSE(store.HasKey("CurrentMoney"));
    EXPECT_EQ(store.Count(), static_cast<size_t>(KEYS));
}

TEST_F(PreferenceStoreTest, DiskFillingUpMidRunKeepsWritesUntilThereIsRoom)
{
    Mount mount(folder / "small", "512k");
    if (!mount.Mounted())
        GTEST_SKIP() << "this machine does not let the test mount a small file system";
    const fs::path small = folder / "small" / "prefs.db";
    ASSERT_EQ(store.Open(small), PreferenceOpen::Opened);
    store.SetInt("CurrentMoney", 1);
    ASSERT_TRUE(store.Flush());

    const fs::path filler = folder / "small" / "filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(PAGE, 'f');
        while (out.write(block.data(), block.size()))
            out.flush();
    }
    // Values big enough to need new pages.
    for (int i = 0; i < 50; ++i)
        store.SetString(Key(i), std::string(2000, 'x'));
    store.SetInt("CurrentMoney", 2);
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "written again at the next pause"));
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 2);
    store.SetInt("CurrentMoney", 3);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    fs::remove(filler);
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(store.IsPersistent());
    store.Close();
    ASSERT_EQ(store.Open(small), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 3);
    EXPECT_EQ(store.GetString(Key(49)), std::string(2000, 'x'));
}

// A store a later version of the game wrote, with a column more in its
// table, is not damage: its values are read, and this version's writes go
// beside the later version's column without touching it.
TEST_F(PreferenceStoreTest, StoreWithALaterVersionsColumnKeepsItsValues)
{
    BuildStore(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "ALTER TABLE preferences ADD COLUMN written INTEGER; UPDATE preferences SET written = 5 "
                           "WHERE key = 'key0001';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    log.Clear();
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(store.Count(), static_cast<size_t>(KEYS));
    EXPECT_EQ(store.GetString(Key(7)), ValueOf(7));
    EXPECT_TRUE(store.SetInt("CurrentMoney", 77));
    EXPECT_TRUE(store.SetString(Key(1), "changed"));
    EXPECT_TRUE(store.Flush());
    store.Close();
    EXPECT_TRUE(MovedAside(folder).empty());

    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value, written FROM preferences WHERE key = 'key0001'", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "changed");
    EXPECT_EQ(sqlite3_column_int(stmt, 1), 5);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 77);
}
