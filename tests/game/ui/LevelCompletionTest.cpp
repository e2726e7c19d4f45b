// The level is won when the miner walks into a mine that holds nothing he can
// still dig, with nothing on his back, on the loop's fixture scene (a straight
// track along x through a mine zone from x 2 to 6). Without it a player whose
// pickaxe had dug all it could reach was left with no way on.

#include "support/LoopFixture.h"

#include <string>
#include <vector>

#include "engine/anim/TrackFollower.h"
#include "engine/core/SceneObject.h"
#include "game/flow/GameManager.h"
#include "game/mining/Gem.h"
#include "game/mining/Mineral.h"
#include "game/mining/PlayerMovement.h"
#include "game/persistence/InternalAppData.h"
#include "game/ui/LevelCompletion.h"

using namespace engine;

namespace {

struct Crystal {
    const char* mineral; // an asset of the fixture: Ruby and Emerald need Stone, Boulder needs Gold
    Vec3 at;
};

class LevelCompletionTest : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        Load();
        game = world.CreateObject("Game")->AddComponent<GameManager>();
        finished = game->OnGameFinished.Subscribe([this](GameOutcome o) { outcomes.push_back(o); });
        completion = zone->GetObject().AddComponent<LevelCompletion>();
        Step();
        ASSERT_EQ(completion->gameManager.Get(), game);
        ASSERT_TRUE(completion->playerController && completion->playerMovement && completion->stacking);
    }

    void TearDown() override
    {
        game->OnGameFinished.Unsubscribe(finished);
        LoopTest::TearDown();
    }

    // The zone then holds exactly these crystals.
    void Lay(const std::vector<Crystal>& crystals)
    {
        for (const Ref<Gem>& g : zone->gems)
            if (Gem* gem = g.Get())
                world.Destroy(&gem->GetObject());
        zone->gems.clear();
        for (const Crystal& c : crystals) {
            SceneObject* o = world.CreateObject(c.mineral);
            o->GetTransform().SetPosition(c.at);
            Gem* gem = o->AddComponent<Gem>();
            gem->mineral = Resources::Load<Mineral>(std::string("Minerals/") + c.mineral);
            gem->tweenTime = 0.3f;
            gem->jumpPower = 1.0f;
            zone->gems.push_back(gem);
        }
        Step();
    }

    GameManager* game = nullptr;
    LevelCompletion* completion = nullptr;
    std::vector<GameOutcome> outcomes;
    SubscriptionId finished = 0;
};

} // namespace

// Whether anything is left to dig follows the zone's own choice, tried along
// the whole track inside the zone.
TEST_F(LevelCompletionTest, AnythingLeftToDigFollowsTheZonesChoiceAlongTheTrack)
{
    struct Case {
        const char* what;
        std::vector<Crystal> crystals;
        float reachX, reachZ;
        bool dependence;
        bool left;
    };
    const Case cases[] = {
        {"a crystal beside the track", {{"Ruby", {4, 0, 0.5f}}}, 1, 1, true, true},
        {"nothing", {}, 1, 1, true, false},
        {"a crystal beyond the reach", {{"Ruby", {4, 0, 2.5f}}}, 1, 1, true, false},
        {"the same crystal with a longer reach", {{"Ruby", {4, 0, 2.5f}}}, 1, 3, true, true},
        {"only a crystal for a better kind", {{"Boulder", {4, 0, 0.5f}}}, 1, 1, true, false},
        {"the same without the kind rule", {{"Boulder", {4, 0, 0.5f}}}, 1, 1, false, true},
        // From every place the boulder is closer, and the zone looks no further.
        {"a crystal always behind a closer one for a better kind",
         {{"Ruby", {4, 0, 0.9f}}, {"Boulder", {4, 0, 0.5f}}}, 3, 1, true, false},
        // Reached only from x 7 on, where the miner has left the zone.
        {"a crystal reached only from outside the zone", {{"Ruby", {9, 0, 0}}}, 2, 1, true, false},
        {"the same with a reach that gets there from inside", {{"Ruby", {9, 0, 0}}}, 3, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lay(c.crystals);
        miner->mineDistanceX = c.reachX;
        miner->mineDistanceZ = c.reachZ;
        zone->pickaxeDependence = c.dependence;
        EXPECT_EQ(completion->AnythingLeftToDig(), c.left);
    }
}

TEST_F(LevelCompletionTest, WalkingIntoADugOutMineWinsTheLevelOnce)
{
    game->StartGame();
    Lay({{"Boulder", {4, 0, 0.5f}}});
    zone->pickaxeDependence = true;
    ASSERT_EQ(InternalAppData::CurrentLevelIndex(), 0);
    WalkTo(4.0f);
    EXPECT_EQ(game->CurrentGameState(), GameState::GameOver);
    ASSERT_EQ(outcomes, std::vector<GameOutcome>{GameOutcome::Victory});
    EXPECT_EQ(InternalAppData::CurrentLevelIndex(), 1);
    EXPECT_EQ(zone->gems.size(), 1u); // the boulder stays for a better pickaxe
}

TEST_F(LevelCompletionTest, NoWinWhileThereIsSomethingToDigOrToSell)
{
    game->StartGame();
    // A crystal to dig: he digs it, and the mine is empty now, but he is
    // already inside with it on his back.
    Lay({{"Ruby", {4, 0, 0.5f}}});
    WalkTo(4.0f);
    StepUntil([&] { return stack->gemList.size() == 1 && !miner->isMining; });
    ASSERT_TRUE(zone->gems.empty());
    EXPECT_TRUE(outcomes.empty());

    // Out of the zone and in again, the crystal still on his back.
    WalkTo(8.0f);
    TrackFollower* track = completion->playerMovement->splineFollower.Get();
    track->SetDistance(0.0f);
    WalkTo(4.0f);
    ASSERT_EQ(stack->gemList.size(), 1u);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(game->CurrentGameState(), GameState::InGame);
}

TEST_F(LevelCompletionTest, NoWinBeforeTheGameHasStarted)
{
    ASSERT_EQ(game->CurrentGameState(), GameState::Intro);
    Lay({});
    WalkTo(4.0f);
    EXPECT_EQ(game->CurrentGameState(), GameState::Intro);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(InternalAppData::CurrentLevelIndex(), 0);
}
