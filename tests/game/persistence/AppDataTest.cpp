/*
 * Checks the game's saved preferences at two levels: through the properties of AppData and
 * InternalAppData, and directly in the shared PreferenceStore beneath them. Going to the store by
 * its literal key shows what was really written, which a property's own getter could hide. Tables
 * of cases drive the tests of fresh values, clamping and boolean reading, and single tests cover
 * boolean writes, the shared save key and a damaged file. Each test holds a SharedPreferenceFolder
 * while it uses the store, and Reopen on it stands for a restart of the game.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <string>

#include "support/SharedPreferenceFolder.h"
#include "engine/core/Log.h"
#include "game/persistence/AppData.h"
#include "game/persistence/Constants.h"
#include "game/persistence/InternalAppData.h"
#include "game/persistence/InternalConstants.h"

using engine::PreferenceStore;

namespace {

std::string Text(bool v) { return v ? "true" : "false"; }
std::string Text(int v) { return std::to_string(v); }
// Gives six decimals, so 1.0f reads "1.000000". The table writes its fresh value as Text(1.0f) to
// get the same form.
std::string Text(float v) { return std::to_string(v); }
// The quotes make an empty string visible in a failure message. Pass a std::string, not a bare
// literal: a literal would pick the bool overload, since pointer to bool is a built-in conversion
// and ranks before one to std::string.
std::string Text(const std::string& v) { return "\"" + v + "\""; }

// One preference property: its stored key, how it reads, what a fresh install
// reads, and a write of some other value.
struct PropertyCase {
    const char* name;
    // Spelled out here instead of taken from the game's constants, so a renamed key, which would
    // orphan players' saved values, fails the test. It can differ from the name: IsFirstRun is
    // stored under "FirstRun".
    const char* key;
    std::function<std::string()> read;
    std::string freshValue;
    // Must write something that reads differently from freshValue, or the test cannot tell a
    // stored value from a default. Properties that start true therefore write false.
    std::function<void()> writeOther;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// PropertyCase.
void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.name; }

const PropertyCase PROPERTIES[] = {
    {"noAds", "NoAds", [] { return Text(InternalAppData::noAds()); }, "false", [] { InternalAppData::SetNoAds(true); }},
    {"SaveGame", "SaveGame", [] { return Text(InternalAppData::SaveGame()); }, "\"\"",
     [] { InternalAppData::SetSaveGame("{}"); }},
    {"Sound", "Sound", [] { return Text(InternalAppData::Sound()); }, Text(1.0f),
     [] { InternalAppData::SetSound(0.5f); }},
    {"Vibration", "Vibration", [] { return Text(InternalAppData::Vibration()); }, "true",
     [] { InternalAppData::SetVibration(false); }},
    {"IsFirstRun", "FirstRun", [] { return Text(InternalAppData::IsFirstRun()); }, "true",
     [] { InternalAppData::SetIsFirstRun(false); }},
    {"CurrentMoney", "CurrentMoney", [] { return Text(InternalAppData::CurrentMoney()); }, "0",
     [] { InternalAppData::SetCurrentMoney(250); }},
    {"SelectedCharacterSkinID", "CharacterSkinID", [] { return Text(InternalAppData::SelectedCharacterSkinID()); },
     "0", [] { InternalAppData::SetSelectedCharacterSkinID(3); }},
    {"GameStartedCount", "GameStart", [] { return Text(InternalAppData::GameStartedCount()); }, "0",
     [] { InternalAppData::SetGameStartedCount(9); }},
    {"CurrentLevelIndex", "CurrentLevelIndex", [] { return Text(InternalAppData::CurrentLevelIndex()); }, "0",
     [] { InternalAppData::SetCurrentLevelIndex(4); }},
    {"GameFinishSent", "GameFinishSent", [] { return Text(InternalAppData::GameFinishSent()); }, "true",
     [] { InternalAppData::SetGameFinishSent(false); }},
    {"GameUnfinishedGameState", "GameUnfinishedGameState",
     [] { return Text(InternalAppData::GameUnfinishedGameState()); }, "\"\"",
     [] { InternalAppData::SetGameUnfinishedGameState("InGame"); }},
    {"PlayerUsername", "PlayerUsername", [] { return Text(AppData::PlayerUsername()); }, "\"Player\"",
     [] { AppData::SetPlayerUsername("Mira"); }},
};

class PreferenceProperty : public testing::TestWithParam<PropertyCase> {
protected:
    // Built anew for every case, before the test body; the fresh-install checks need a store that
    // does not have the key yet.
    SharedPreferenceFolder prefs;
};

} // namespace

TEST_P(PreferenceProperty, FreshInstallWriteRestartAndDeleteAll)
{
    const PropertyCase& p = GetParam();
    EXPECT_EQ(p.read(), p.freshValue);
    EXPECT_FALSE(PreferenceStore::Shared().HasKey(p.key)) << "a read must not create the key";

    p.writeOther();
    EXPECT_TRUE(PreferenceStore::Shared().HasKey(p.key)) << "stored under the wrong key";
    const std::string written = p.read();
    EXPECT_NE(written, p.freshValue);

    // Stored progress survives a restart.
    ASSERT_EQ(prefs.Reopen(), engine::PreferenceOpen::Opened);
    // Compared with the value read before the restart, so a change made by saving and loading
    // shows up here.
    EXPECT_EQ(p.read(), written);

    // The debug panel's delete-all brings back the fresh-install value.
    PreferenceStore::Shared().DeleteAll();
    EXPECT_EQ(p.read(), p.freshValue);
}

// The name becomes part of the test's name, so names in the table must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, PreferenceProperty, testing::ValuesIn(PROPERTIES),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClampCase {
    const char* key;
    void (*write)(int);
    int given;
    int stored;
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.key << " " << c.given; }

class ClampedProperty : public testing::TestWithParam<ClampCase> {
protected:
    SharedPreferenceFolder prefs;
};

TEST_P(ClampedProperty, NegativeValuesAreStoredAsZero)
{
    const ClampCase& c = GetParam();
    // 77 is no case's expected result, so a setter that writes nothing, or uses another key, fails
    // instead of passing on an old value.
    PreferenceStore::Shared().SetInt(c.key, 77);
    c.write(c.given);
    // Read from the store and not through the property, so the clamp has to happen on writing. For
    // a given -50 the store itself must hold 0; the fallback -999 would reveal a missing key.
    EXPECT_EQ(PreferenceStore::Shared().GetInt(c.key, -999), c.stored);
}

// INT_MIN stands beside -50 because it has no positive counterpart in int: a clamp that negates
// its input would overflow there. 0 and 1234 show that valid amounts pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Writes, ClampedProperty,
    testing::Values(ClampCase{"CurrentMoney", &InternalAppData::SetCurrentMoney, -50, 0},
                    ClampCase{"CurrentMoney", &InternalAppData::SetCurrentMoney, INT_MIN, 0},
                    ClampCase{"CurrentMoney", &InternalAppData::SetCurrentMoney, 0, 0},
                    ClampCase{"CurrentMoney", &InternalAppData::SetCurrentMoney, 1234, 1234},
                    ClampCase{"CurrentLevelIndex", &InternalAppData::SetCurrentLevelIndex, -1, 0},
                    ClampCase{"CurrentLevelIndex", &InternalAppData::SetCurrentLevelIndex, 2, 2},
                    // Not clamped: only money and the level index are.
                    ClampCase{"GameStart", &InternalAppData::SetGameStartedCount, -3, -3},
                    ClampCase{"CharacterSkinID", &InternalAppData::SetSelectedCharacterSkinID, -1, -1}));

struct BoolReadCase {
    const char* key;
    bool (*read)();
    int stored;
    bool expected;
};

void PrintTo(const BoolReadCase& c, std::ostream* os) { *os << c.key << "=" << c.stored; }

class BooleanReadRule : public testing::TestWithParam<BoolReadCase> {
protected:
    SharedPreferenceFolder prefs;
};

// Puts the integer into the store directly, since the boolean setters write just 1 or 0 and could
// never produce the 2 and -1 tried here.
TEST_P(BooleanReadRule, StoredIntegerReadsAsStated)
{
    const BoolReadCase& c = GetParam();
    PreferenceStore::Shared().SetInt(c.key, c.stored);
    EXPECT_EQ(c.read(), c.expected);
}

// The two rules differ for the same number: a stored 2 makes noAds true but Vibration false.
// Sharing one reading helper between them would break one side.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, BooleanReadRule,
    testing::Values(
        // noAds: anything but 0 is true.
        BoolReadCase{"NoAds", &InternalAppData::noAds, 0, false}, BoolReadCase{"NoAds", &InternalAppData::noAds, 1, true},
        BoolReadCase{"NoAds", &InternalAppData::noAds, 2, true}, BoolReadCase{"NoAds", &InternalAppData::noAds, -1, true},
        // The others: exactly 1 is true.
        BoolReadCase{"Vibration", &InternalAppData::Vibration, 1, true},
        BoolReadCase{"Vibration", &InternalAppData::Vibration, 2, false},
        BoolReadCase{"Vibration", &InternalAppData::Vibration, 0, false},
        BoolReadCase{"FirstRun", &InternalAppData::IsFirstRun, 2, false},
        BoolReadCase{"FirstRun", &InternalAppData::IsFirstRun, -1, false},
        BoolReadCase{"GameFinishSent", &InternalAppData::GameFinishSent, 2, false},
        BoolReadCase{"GameFinishSent", &InternalAppData::GameFinishSent, 0, false}));

TEST(BooleanWrite, StoresOneOrZero)
{
    SharedPreferenceFolder prefs;
    PreferenceStore& store = PreferenceStore::Shared();
    const struct {
        const char* key;
        void (*write)(bool);
    } writes[] = {{"NoAds", &InternalAppData::SetNoAds},
                  {"Vibration", &InternalAppData::SetVibration},
                  {"FirstRun", &InternalAppData::SetIsFirstRun},
                  {"GameFinishSent", &InternalAppData::SetGameFinishSent}};
    // True goes first, so the 0 must replace a stored 1. The fallback -1 equals neither result and
    // so exposes a missing key. Storing exactly 1 matters because three of these properties read
    // other non-zero numbers as false.
    for (const auto& w : writes) {
        w.write(true);
        EXPECT_EQ(store.GetInt(w.key, -1), 1) << w.key;
        w.write(false);
        EXPECT_EQ(store.GetInt(w.key, -1), 0) << w.key;
    }
}

// Writes through one class and reads through the other, in both directions, so the two cannot
// drift onto separate keys. The first text holds quotes and line breaks, which must come back
// unchanged.
TEST(SaveGameKey, IsSharedByTheFrameworkAndTheGame)
{
    SharedPreferenceFolder prefs;
    AppData::SetSaveGame("{\n  \"a\": {}\n}");
    EXPECT_EQ(InternalAppData::SaveGame(), "{\n  \"a\": {}\n}");
    InternalAppData::SetSaveGame("");
    EXPECT_EQ(AppData::SaveGame(), "");
    // Compares the characters, as the two constants may be separate arrays at different addresses.
    EXPECT_STREQ(Constants::PreferenceKeys::SaveGame, InternalConstants::PreferenceKeys::SaveGame);
}

TEST(PreferenceStartUp, DamagedStoreStartsLikeAFreshInstall)
{
    SharedPreferenceFolder prefs;
    // A value unlike the default, so the 0 read after recovery proves that the old contents are
    // gone.
    InternalAppData::SetCurrentMoney(500);
    // Closed before the file is overwritten, so the store is not still using it when its contents
    // change.
    PreferenceStore::Shared().Close();
    {
        // The inner block ends the stream's life, which flushes and closes the file before Reopen
        // reads it.
        std::ofstream out(prefs.file, std::ios::binary | std::ios::trunc);
        out << std::string(2048, '\x5a');
    }

    // Created just before reopening, so the single error counted below comes from the recovery.
    engine::MemoryLogSink log;
    EXPECT_EQ(prefs.Reopen(), engine::PreferenceOpen::Recovered);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(InternalAppData::IsFirstRun());
    EXPECT_EQ(InternalAppData::CurrentMoney(), 0);
    // A recovered store must also take new values, not merely answer with defaults.
    InternalAppData::SetCurrentMoney(20);
    EXPECT_EQ(InternalAppData::CurrentMoney(), 20);
}
