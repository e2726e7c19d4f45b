#include <gtest/gtest.h>

#include "support/StoreFixture.h"
#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "engine/persist/PreferenceSync.h"

using engine::PreferenceOpen;
using engine::PreferenceStore;
namespace fs = std::filesystem;

namespace {

// The shared store on a file whose folder is blocked by a plain file: writes
// fail, and nothing but a flush tries them again once the way is clear. So
// the file holds a value only if a pause or the quit flushed it.
class PreferenceSyncTest : public PreferenceStoreTest {
protected:
    void SetUp() override
    {
        PreferenceStoreTest::SetUp();
        WriteBytes(folder / "blocker", "");
        blocked = folder / "blocker" / "prefs.db";
        ASSERT_EQ(PreferenceStore::Shared().Open(blocked), PreferenceOpen::InMemory);
        world.System<engine::PreferenceSync>();
    }
    void TearDown() override
    {
        PreferenceStore::Shared().Close();
        PreferenceStoreTest::TearDown();
    }

    // What a fresh start would read from the file.
    int Stored(const char* key)
    {
        PreferenceStore reader;
        if (reader.Open(blocked) != PreferenceOpen::Opened)
            return -1;
        return reader.GetInt(key, -1);
    }

    fs::path blocked;
    engine::SteppedClock clock;
    engine::World world{clock};
};

} // namespace

TEST_F(PreferenceSyncTest, PauseAndQuitWaitUntilTheWritesAreOnDisk)
{
    PreferenceStore::Shared().SetInt("CurrentMoney", 5);
    fs::remove(folder / "blocker");

    world.NotifyPause(false); // resuming writes nothing
    EXPECT_FALSE(fs::exists(blocked));
    world.NotifyPause(true);
    EXPECT_EQ(Stored("CurrentMoney"), 5);

    // Blocked again: the quit is what writes the last value.
    PreferenceStore::Shared().Close();
    fs::remove_all(folder / "blocker");
    WriteBytes(folder / "blocker", "");
    ASSERT_EQ(PreferenceStore::Shared().Open(blocked), PreferenceOpen::InMemory);
    PreferenceStore::Shared().SetInt("CurrentMoney", 6);
    fs::remove(folder / "blocker");
    world.NotifyQuit();
    EXPECT_EQ(Stored("CurrentMoney"), 6);
}
