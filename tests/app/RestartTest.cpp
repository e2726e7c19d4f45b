// The real game in this process, played by the bot and restarted while the
// bot is on its way to or in each zone: nothing breaks, the bot plays on
// (a press it held across the restart once left the new miner standing), and
// the stored progress is the game's after each restart.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "Autoplay.h"
#include "LiveComponents.h"
#include "StateDump.h"
#include "engine/EngineModule.h"
#include "engine/camera/Screen.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/PlatformEvents.h"
#include "game/GameModule.h"
#include "game/core/GameStartup.h"
#include "game/flow/GameManager.h"

namespace fs = std::filesystem;

namespace {

GameManager* LiveGameManager(engine::World& world) { return app::FindLive<GameManager>(world); }

} // namespace

TEST(RealGame, RestartOnTheWayToEachZoneKeepsTheStoredProgress)
{
    const fs::path data = fs::path(MINER_TEST_WORK_DIR) / "restart-data";
    fs::remove_all(data);
    engine::Paths::SetDataDir(data);
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    engine::Random::InitState(3);
    engine::MemoryLogSink log;

    engine::SteppedClock clock;
    engine::World world(clock);
    world.System<engine::PlatformEvents>().Start(false);
    engine::Screen::SetSize(720, 1280);
    GameStartup::Boot(world);
    Autoplay bot(world);

    using Goal = Autoplay::Goal;
    std::set<Goal> restartedIn;
    Goal last = bot.CurrentGoal();
    int framesInGoal = 0;
    for (int frame = 0; frame < 60 * 600 && restartedIn.size() < 3; ++frame) {
        bot.Step();
        world.Frame();
        framesInGoal = bot.CurrentGoal() == last ? framesInGoal + 1 : 0;
        last = bot.CurrentGoal();
        // Two seconds into a goal the miner is on the track towards its zone or in it.
        if (framesInGoal != 120 || restartedIn.count(last) || bot.Purchases() == 0)
            continue;
        GameManager* game = LiveGameManager(world);
        ASSERT_NE(game, nullptr);
        const auto before = nlohmann::json::parse(DumpState(world));
        game->RestartGame();
        for (int i = 0; i < 60 * 3; ++i) {
            bot.Step();
            world.Frame();
        }
        restartedIn.insert(last);
        const auto after = nlohmann::json::parse(DumpState(world));
        SCOPED_TRACE("restart in goal " + std::to_string(static_cast<int>(last)));
        EXPECT_EQ(after["pickaxe"]["kind"], before["pickaxe"]["kind"]);
        EXPECT_GE(after["money"].get<double>(), before["stored"]["CurrentMoney"].get<double>());
        EXPECT_EQ(after["stored"]["CurrentMoney"], static_cast<int>(after["money"].get<double>()));
        EXPECT_EQ(after["stored"]["PickaxeIndex"], before["stored"]["PickaxeIndex"]);
        framesInGoal = 0;
    }
    EXPECT_EQ(restartedIn.size(), 3u) << "the bot went through each goal";
    for (const auto& e : log.entries)
        EXPECT_LT(static_cast<int>(e.level), static_cast<int>(engine::LogLevel::Error)) << e.message;
    world.NotifyQuit();
}
