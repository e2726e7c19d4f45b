#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/persist/PreferenceStore.h"

using engine::LogLevel;
using engine::PreferenceOpen;
using engine::PreferenceStore;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Files next to the store whose name starts with "prefs.db.corrupt-".
std::vector<fs::path> MovedAside(const fs::path& folder)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("prefs.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class PreferenceStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/prefs-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder / "prefs.db";
    }
    void TearDown() override
    {
        store.Close();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path folder;
    fs::path file;
    PreferenceStore store;
    engine::MemoryLogSink log;
};

} // namespace

TEST_F(PreferenceStoreTest, TypedValuesWithPerReadDefaults)
{
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);

    // Absent keys give the default of the read.
    EXPECT_EQ(store.GetInt("money", 7), 7);
    EXPECT_FLOAT_EQ(store.GetFloat("sound", 0.25f), 0.25f);
    EXPECT_EQ(store.GetString("name", "Player"), "Player");
    EXPECT_FALSE(store.HasKey("money"));

    EXPECT_TRUE(store.SetInt("money", -2147483647 - 1));
    EXPECT_TRUE(store.SetFloat("sound", 0.1f));
    EXPECT_TRUE(store.SetString("name", "12")); // digits stay text
    EXPECT_EQ(store.GetInt("money", 7), -2147483647 - 1);
    EXPECT_EQ(store.GetFloat("sound", 1.0f), 0.1f); // exact, not just close
    EXPECT_EQ(store.GetString("name", "Player"), "12");

    // A value of another type is not converted: the read's default comes back.
    EXPECT_EQ(store.GetInt("name", 5), 5);
    EXPECT_FLOAT_EQ(store.GetFloat("money", 2.0f), 2.0f);
    EXPECT_EQ(store.GetString("sound", "none"), "none");

    // A write replaces the value whatever its earlier type.
    EXPECT_TRUE(store.SetInt("name", 3));
    EXPECT_EQ(store.GetInt("name", 0), 3);
    EXPECT_EQ(store.GetString("name", "gone"), "gone");
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAll)
{
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    store.SetInt("a", 1);
    store.SetFloat("b", 2);
    store.SetString("c", "3");

    EXPECT_TRUE(store.DeleteKey("a"));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));
    EXPECT_TRUE(store.DeleteKey("never-written"));

    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetString("c", "default"), "default");

    // Still usable, and the wipe reached the file.
    EXPECT_TRUE(store.SetInt("a", 4));
    store.Close();
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt("a", 0), 4);
    EXPECT_FALSE(store.HasKey("b"));
}

TEST_F(PreferenceStoreTest, KeysAndTextsAreStoredVerbatim)
{
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    const std::string hostile = "x'); DELETE FROM preferences; --";
    const std::string withNul("a\0b", 3);
    store.SetInt("keep", 1);
    store.SetInt(hostile, 2);
    store.SetString("text", withNul);
    store.SetString("", "empty key");
    store.SetString("unicode", "Kristall \xE2\x9B\x8F");

    EXPECT_EQ(store.GetInt("keep", 0), 1);
    EXPECT_EQ(store.GetInt(hostile, 0), 2);
    EXPECT_EQ(store.GetString("text"), withNul);
    EXPECT_EQ(store.GetString(""), "empty key");
    EXPECT_EQ(store.GetString("unicode"), "Kristall \xE2\x9B\x8F");
    // Keys differ by their bytes, not by a prefix up to a NUL.
    EXPECT_FALSE(store.HasKey(std::string_view("text\0x", 6)));
}

TEST_F(PreferenceStoreTest, WritesAreCommittedBeforeTheyReturn)
{
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.File(), file);
    store.SetInt("CurrentMoney", 40);
    store.SetString("SaveGame", "{}");

    // A second connection sees the values while the first is still open: they
    // are not waiting in an open transaction. The write-ahead journal sits
    // beside the file.
    EXPECT_TRUE(fs::exists(folder / "prefs.db-wal"));
    PreferenceStore other;
    ASSERT_EQ(other.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(other.GetInt("CurrentMoney", 0), 40);
    EXPECT_EQ(other.GetString("SaveGame"), "{}");
    other.Close();

    store.Close();
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 40);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(PreferenceStoreTest, MissingFoldersAreCreated)
{
    const fs::path nested = folder / "a" / "b" / "prefs.db";
    ASSERT_EQ(store.Open(nested), PreferenceOpen::Opened);
    EXPECT_TRUE(store.SetInt("k", 1));
    EXPECT_TRUE(fs::exists(nested));
}

TEST_F(PreferenceStoreTest, FolderThatCannotBeMadeFallsBackToMemory)
{
    // A regular file where the folder should be: no folder can be created,
    // whoever runs the test.
    WriteBytes(folder / "blocker", "not a folder");
    const fs::path blocked = folder / "blocker" / "prefs.db";

    EXPECT_EQ(store.Open(blocked), PreferenceOpen::InMemory);
    EXPECT_TRUE(log.Contains(LogLevel::Error, (folder / "blocker").string()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "in memory for this run only"));

    // The game goes on with a working store that keeps nothing on disk.
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.SetInt("CurrentMoney", 12));
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 12);
    EXPECT_EQ(ReadBytes(folder / "blocker"), "not a folder");
}

TEST_F(PreferenceStoreTest, ReadOnlyFolderFallsBackToMemory)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(store.Open(locked / "prefs.db"), PreferenceOpen::InMemory);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(store.SetInt("k", 1));
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(PreferenceStoreTest, FailedWritesReportFailureAndLogOnce)
{
    // Never opened: nothing can be stored, and the caller is told so.
    EXPECT_FALSE(store.SetInt("a", 1));
    EXPECT_FALSE(store.SetString("b", "x"));
    EXPECT_FALSE(store.DeleteAll());
    EXPECT_EQ(store.GetInt("a", 9), 9);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"a\" was not stored"));
}

// Files that are not a readable store.
struct DamagedFileCase {
    const char* name;
    std::string (*make)(const fs::path& folder);
};

void PrintTo(const DamagedFileCase& c, std::ostream* os) { *os << c.name; }

std::string GarbageBytes(const fs::path&)
{
    std::string bytes(4096, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
    return bytes;
}

// A good store whose pages after the header were overwritten.
std::string DamagedPages(const fs::path& folder)
{
    const fs::path scratch = folder / "scratch.db";
    {
        PreferenceStore good;
        good.Open(scratch);
        for (int i = 0; i < 400; ++i)
            good.SetString("key" + std::to_string(i), std::string(64, 'v'));
    }
    std::string bytes = ReadBytes(scratch);
    for (size_t i = 4096 + 100; i < bytes.size(); i += 7)
        bytes[i] = static_cast<char>(0xA5);
    fs::remove(scratch);
    return bytes;
}

// Some other program's SQLite file, with a table of the same name.
std::string ForeignTable(const fs::path& folder)
{
    const fs::path scratch = folder / "foreign.db";
    sqlite3* db = nullptr;
    sqlite3_open(scratch.string().c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE preferences(name TEXT, amount INTEGER); INSERT INTO preferences VALUES('a', 1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = ReadBytes(scratch);
    fs::remove(scratch);
    return bytes;
}

class DamagedPreferenceFile : public PreferenceStoreTest, public testing::WithParamInterface<DamagedFileCase> {};

TEST_P(DamagedPreferenceFile, IsMovedAsideAndAFreshStoreIsUsed)
{
    const std::string bytes = GetParam().make(folder);
    ASSERT_FALSE(bytes.empty());
    WriteBytes(file, bytes);
    // A journal left beside the damaged file must not get in the fresh store's way.
    WriteBytes(folder / "prefs.db-wal", "stale journal");

    EXPECT_EQ(store.Open(file), PreferenceOpen::Recovered);

    // The damaged bytes are kept, under a new name.
    const auto aside = MovedAside(folder);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(store.MovedAsideFile(), aside[0]);
    EXPECT_EQ(ReadBytes(aside[0]), bytes);

    // One error, naming both files.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string() + " cannot be read"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, aside[0].string()));

    // The fresh store is empty, on disk, and keeps what is written.
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.SetInt("CurrentMoney", 5));
    store.Close();
    EXPECT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 5);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPreferenceFile,
                         testing::Values(DamagedFileCase{"GarbageBytes", &GarbageBytes},
                                         DamagedFileCase{"DamagedPages", &DamagedPages},
                                         DamagedFileCase{"ForeignTable", &ForeignTable}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, RepeatedRecoveryNeverOverwritesAnEarlierCopy)
{
    WriteBytes(file, "first broken file, long enough to be taken for a database header........");
    EXPECT_EQ(store.Open(file), PreferenceOpen::Recovered);
    store.Close();
    WriteBytes(file, "second broken file, long enough to be taken for a database header.......");
    EXPECT_EQ(store.Open(file), PreferenceOpen::Recovered);

    const auto aside = MovedAside(folder);
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(ReadBytes(aside[0]), ReadBytes(aside[1]));
}

TEST_F(PreferenceStoreTest, EmptyFileIsAFreshStore)
{
    // What an interrupted first run can leave behind: nothing to keep.
    WriteBytes(file, "");
    EXPECT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_TRUE(MovedAside(folder).empty());
    EXPECT_TRUE(store.SetInt("k", 1));
}

TEST_F(PreferenceStoreTest, SharedStoreUsesTheFileItIsPointedAt)
{
    PreferenceStore& shared = PreferenceStore::Shared();
    ASSERT_EQ(shared.Open(file), PreferenceOpen::Opened);
    shared.SetInt("k", 3);
    EXPECT_EQ(&PreferenceStore::Shared(), &shared);
    shared.Close();
    // Once closed by its owner it stays closed rather than opening the
    // player's own file behind a test's back.
    EXPECT_EQ(shared.GetInt("k", -1), -1);
    EXPECT_FALSE(shared.IsOpen());

    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt("k", 0), 3);
}
