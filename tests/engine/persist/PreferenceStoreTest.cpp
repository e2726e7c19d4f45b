#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/persist/PreferenceStore.h"
#include "support/StoreFixture.h"

using engine::LogLevel;
using engine::PreferenceOpen;
using engine::PreferenceStore;
namespace fs = std::filesystem;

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

    store.Close();
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt(hostile, 0), 2);
    EXPECT_EQ(store.GetString("text"), withNul);
    EXPECT_EQ(store.GetString(""), "empty key");
}

TEST_F(PreferenceStoreTest, WritesReachTheFileWithoutWaitingAndFlushWaitsForThem)
{
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.File(), file);

    // Nobody flushes: the worker commits on its own, a moment later; also
    // after a quiet spell, in which the worker sleeps until a write wakes it.
    const auto reachesTheFile = [&](int money) {
        bool seen = false;
        for (int i = 0; i < 500 && !seen; ++i) {
            PreferenceStore other;
            EXPECT_EQ(other.Open(file), PreferenceOpen::Opened);
            seen = other.GetInt("CurrentMoney", 0) == money;
            other.Close();
            if (!seen)
                usleep(10000);
        }
        return seen;
    };
    store.SetInt("CurrentMoney", 39);
    EXPECT_TRUE(reachesTheFile(39)) << "a write did not reach the file without a flush";
    usleep(1500000);
    store.SetInt("CurrentMoney", 40);
    EXPECT_TRUE(reachesTheFile(40)) << "a write after a quiet spell did not reach the file without a flush";

    // After Flush() a second connection sees every write made before it.
    store.SetString("SaveGame", "{}");
    store.SetInt("CurrentMoney", 41);
    store.DeleteKey("gone");
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(fs::exists(folder / "prefs.db-wal"));
    {
        PreferenceStore other;
        ASSERT_EQ(other.Open(file), PreferenceOpen::Opened);
        EXPECT_EQ(other.GetInt("CurrentMoney", 0), 41);
        EXPECT_EQ(other.GetString("SaveGame"), "{}");
    }

    // A write followed at once by a quit is on disk.
    store.SetInt("CurrentMoney", 42);
    store.Close();
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 42);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(PreferenceStoreTest, QuickRunsOfWritesEndInTheirLastState)
{
    // Writes that wait together for the worker are committed as one change
    // per key; the file must end as the writes in order leave it.
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    store.SetInt("a", 1);
    store.SetInt("b", 1);
    store.DeleteAll();
    store.SetInt("a", 2);
    store.SetString("a", "text");
    store.SetInt("c", 3);
    store.DeleteKey("c");
    store.SetFloat("d", 0.5f);
    for (int i = 0; i < 200; ++i)
        store.SetInt("counter", i);
    // Texts of every length through the same handover buffers.
    for (int i = 0; i < 300; ++i)
        store.SetString("text", std::string(static_cast<size_t>((i * 37) % 90), static_cast<char>('a' + i % 26)));
    store.Close();

    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetString("a"), "text");
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetFloat("d", 0), 0.5f);
    EXPECT_EQ(store.GetInt("counter", -1), 199);
    EXPECT_EQ(store.GetString("text"), std::string((299 * 37) % 90, static_cast<char>('a' + 299 % 26)));
    EXPECT_EQ(store.Count(), 4u);
}

// The worker keeps what it committed for the next writes of the same keys;
// a later commit must carry only what changed since, or a wiped or deleted
// key would come back with its old value.
TEST_F(PreferenceStoreTest, ACommitCarriesOnlyWhatChangedSinceTheLastOne)
{
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    store.SetInt("a", 1);
    store.SetString("save", std::string(200, 's'));
    ASSERT_TRUE(store.Flush());
    store.DeleteAll();
    ASSERT_TRUE(store.Flush());
    store.SetInt("b", 2);
    ASSERT_TRUE(store.Flush());
    store.SetString("save", "short");
    store.DeleteKey("b");
    ASSERT_TRUE(store.Flush());
    store.SetInt("c", 3);
    store.Close();

    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetString("save"), "short");
    EXPECT_EQ(store.GetInt("c", 0), 3);
    EXPECT_EQ(store.Count(), 2u);
}

// The writer keeps a few entries made up front for keys it has not seen;
// past them, and for keys longer than their room, new keys still reach the
// file each under its own name.
TEST_F(PreferenceStoreTest, ManyNewKeysOfAnyLengthReachTheFile)
{
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    const auto key = [](int i) {
        return std::string(static_cast<size_t>(i % 97 + 1), static_cast<char>('a' + i % 26)) + std::to_string(i);
    };
    for (int i = 0; i < 150; ++i) {
        store.SetInt(key(i), i);
        if (i % 40 == 0) {
            ASSERT_TRUE(store.Flush());
        }
    }
    store.Close();
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.Count(), 150u);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(store.GetInt(key(i), -1), i) << key(i);
}

// Keys made ready up front (for play) are still absent until written, are
// never written by being expected, and their first writes reach the file
// like any other; an expectation alone gives a flush nothing to wait for.
TEST_F(PreferenceStoreTest, ExpectedKeysStayAbsentUntilTheirFirstWrite)
{
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    store.SetInt("held", 1);
    ASSERT_TRUE(store.Flush());
    const std::string longKey(40, 'k'); // beyond a short string's own room
    store.Expect({"SaveGame", "CurrentMoney", longKey, "held", "SaveGame"});
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.HasKey("SaveGame"));
    EXPECT_EQ(store.GetInt("CurrentMoney", 9), 9);
    EXPECT_EQ(store.Count(), 1u);

    store.SetString("SaveGame", "{}");
    store.SetInt(longKey, 5);
    store.SetInt("held", 2);
    EXPECT_EQ(store.GetString("SaveGame"), "{}");
    EXPECT_EQ(store.Count(), 3u);
    EXPECT_TRUE(store.DeleteKey("SaveGame"));
    store.SetString("SaveGame", std::string(300, 's')); // written again after a delete
    store.Close();

    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetString("SaveGame"), std::string(300, 's'));
    EXPECT_EQ(store.GetInt(longKey, 0), 5);
    EXPECT_EQ(store.GetInt("held", 0), 2);
    EXPECT_FALSE(store.HasKey("CurrentMoney")) << "an expected key that was never written reached the file";
    EXPECT_EQ(store.Count(), 3u);

    // Expected again after a wipe: the wipe still empties the file, and the
    // writes after it are kept.
    store.Expect({"CurrentMoney"});
    store.DeleteAll();
    store.SetInt("CurrentMoney", 7);
    store.Close();
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 7);
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_TRUE(log.entries.empty());

    // A store that is not open is left alone.
    store.Close();
    store.Expect({"x"});
    EXPECT_FALSE(store.IsOpen());
}

// Values another program (or an older build) left in the file, beyond what
// the typed reads can return.
TEST_F(PreferenceStoreTest, OutOfRangeNumbersReadClampedWithOneWarningPerKey)
{
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE preferences(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                               "INSERT INTO preferences VALUES('money', 2147483648), ('debt', -2147483649),"
                               "('huge', 1099511627776), ('edge', 2147483647), ('far', 1e300), ('near', -1e300),"
                               "('inf', 9e999), ('fine', 3.5), ('small', 1e-300);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    const float FMAX = std::numeric_limits<float>::max();
    const struct {
        const char* key;
        bool isInt;
        double expected;
        bool warns;
    } cases[] = {
        {"money", true, 2147483647.0, true}, {"debt", true, -2147483648.0, true}, {"huge", true, 2147483647.0, true},
        {"edge", true, 2147483647.0, false}, {"far", false, FMAX, true},          {"near", false, -FMAX, true},
        {"inf", false, FMAX, true},          {"fine", false, 3.5, false},         {"small", false, 0.0, false},
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases) {
            if (c.isInt)
                EXPECT_EQ(store.GetInt(c.key, 0), static_cast<int>(c.expected)) << c.key;
            else
                EXPECT_EQ(store.GetFloat(c.key, 0), static_cast<float>(c.expected)) << c.key;
        }
    for (const auto& c : cases)
        EXPECT_EQ(log.Count(LogLevel::Warning, "\"" + std::string(c.key) + "\""), c.warns ? 1 : 0) << c.key;
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    // Nothing is rewritten by a read; a write replaces the value and a later
    // out-of-range value warns again.
    store.SetInt("money", 5);
    EXPECT_EQ(store.GetInt("money", 0), 5);
    store.Close();
    ASSERT_EQ(store.Open(file), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt("huge", 0), 2147483647);
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"huge\""), 2);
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
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "kept in memory"));

    // The game goes on with a working store that keeps nothing on disk.
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.SetInt("CurrentMoney", 12));
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 12);
    EXPECT_EQ(ReadBytes(folder / "blocker"), "not a folder");
    // Each pause tries again, quietly: the one error stands for the run.
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    // Once the folder can be made, the run's writes reach it.
    fs::remove(folder / "blocker");
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(store.IsPersistent());
    store.Close();
    ASSERT_EQ(store.Open(blocked), PreferenceOpen::Opened);
    EXPECT_EQ(store.GetInt("CurrentMoney", 0), 12);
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
