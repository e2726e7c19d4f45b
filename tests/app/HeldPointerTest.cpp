// The real game in this process, driven by pointers fed to the engine's input
// as the platform feeds a touch: a finger that stays on the movement button
// while the game restarts (the lose or win panel's button tapped by another
// finger, or the next level) runs the new miner once play starts again, and
// lifting it stops him.

#include <gtest/gtest.h>

#include <filesystem>

#include "LiveComponents.h"
#include "engine/EngineModule.h"
#include "engine/camera/Screen.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/ui/RectTransform.h"
#include "game/GameModule.h"
#include "game/core/GameStartup.h"
#include "game/flow/GameManager.h"
#include "game/mining/MovementButton.h"
#include "game/mining/PlayerController.h"

namespace fs = std::filesystem;
using app::FindLive;

namespace {

engine::Vec2 CentreOf(const engine::SceneObject& o)
{
    const auto* rect = o.GetComponent<engine::RectTransform>();
    engine::Vec2 corners[4];
    rect->GetScreenCorners(corners);
    return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

class HeldPointer : public ::testing::Test {
protected:
    static constexpr int FINGER = 1;
    static constexpr int SECOND_FINGER = 2;

    void SetUp() override
    {
        const fs::path data = fs::path(MINER_TEST_WORK_DIR) / "held-pointer-data";
        fs::remove_all(data);
        engine::Paths::SetDataDir(data);
        engine::RegisterEngineTypes();
        RegisterGameTypes();
        engine::Random::InitState(5);
        world.System<engine::PlatformEvents>().Start(false);
        engine::Screen::SetSize(720, 1280);
        GameStartup::Boot(world);
        Frames(30);
        ASSERT_NE(FindLive<GameManager>(world, true), nullptr);
        ASSERT_NE(FindLive<MovementButton>(world, true), nullptr);
    }
    void TearDown() override
    {
        world.NotifyQuit();
        for (const auto& e : log.entries)
            EXPECT_LT(static_cast<int>(e.level), static_cast<int>(engine::LogLevel::Error)) << e.message;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            world.Frame();
    }
    engine::Input& Input() { return engine::Input::Of(world); }
    // Taps the named element's centre with a finger of its own.
    void Tap(const char* name, int finger = SECOND_FINGER)
    {
        engine::SceneObject* target = nullptr;
        for (const auto& o : world.Objects())
            if (o->Name() == name && o->ActiveInHierarchy() && o->GetScene() && o->GetScene()->IsLoaded())
                target = o.get();
        ASSERT_NE(target, nullptr) << name;
        const engine::Vec2 at = CentreOf(*target);
        Input().FeedPointerDown(finger, at);
        Frames(2);
        Input().FeedPointerUp(finger, at);
        Frames(2);
    }
    PlayerController& Miner()
    {
        PlayerController* miner = FindLive<PlayerController>(world, true);
        EXPECT_NE(miner, nullptr);
        return *miner;
    }
    engine::Vec3 MinerAt() { return Miner().GetObject().GetTransform().Position(); }
    // The miner runs: he says so, and a second of play takes him somewhere.
    bool Runs()
    {
        const engine::Vec3 before = MinerAt();
        Frames(60);
        return Miner().isMoving && engine::Vec3::Distance(before, MinerAt()) > 0.5f;
    }

    engine::MemoryLogSink log;
    engine::SteppedClock clock;
    engine::World world{clock};
};

} // namespace

TEST_F(HeldPointer, HeldThroughRestartsRunsEachNewMinerAndLettingGoStopsHim)
{
    const struct {
        const char* name;
        void (*restart)(GameManager&);
    } restarts[] = {
        {"restart", [](GameManager& g) { g.RestartGame(); }},
        {"next level", [](GameManager& g) { g.ProgressToNextLevel(); }},
    };
    // A finger on the button, or the space bar on a desktop.
    const engine::Vec2 button = CentreOf(FindLive<MovementButton>(world, true)->GetObject());
    const struct {
        const char* name;
        void (*press)(engine::Input&, engine::Vec2);
        void (*release)(engine::Input&, engine::Vec2);
    } holds[] = {
        {"finger", [](engine::Input& in, engine::Vec2 at) { in.FeedPointerDown(FINGER, at); },
         [](engine::Input& in, engine::Vec2 at) { in.FeedPointerUp(FINGER, at); }},
        {"space bar", [](engine::Input& in, engine::Vec2) { in.FeedKeyDown(engine::Key::Space); },
         [](engine::Input& in, engine::Vec2) { in.FeedKeyUp(engine::Key::Space); }},
    };
    Tap("PlayButton");
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.name);
        hold.press(Input(), button);
        ASSERT_TRUE(Runs()) << "held before any restart";
        for (const auto& r : restarts) {
            SCOPED_TRACE(r.name);
            const PlayerController* before = &Miner();
            r.restart(*FindLive<GameManager>(world, true));
            Frames(60);
            ASSERT_NE(&Miner(), before) << "a new miner";
            Tap("PlayButton");
            EXPECT_TRUE(FindLive<MovementButton>(world, true)->IsHeld());
            EXPECT_TRUE(Runs()) << "the hold never let go";
        }
        hold.release(Input(), button);
        Frames(2);
        EXPECT_FALSE(FindLive<MovementButton>(world, true)->IsHeld());
        EXPECT_FALSE(Miner().isMoving);
    }
}
