#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "game/audio/SoundManager.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/core/PersistentBehaviourSetup.h"
#include "game/flow/GameManager.h"
#include "game/persistence/InternalAppData.h"
#include "game/scenes/SceneHandler.h"
#include "game/ui/AttachCameraToCanvas.h"
#include "game/ui/AudioButtonUI.h"
#include "game/ui/AutoGameStarter.h"
#include "game/ui/GameStatePanelUI.h"
#include "game/ui/PopoutOnEnable.h"
#include "game/ui/UiManager.h"
#include "support/SharedPreferenceFolder.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class UiManagerTest : public WorldTest {
protected:
    void SetUp() override
    {
        world.CreateScene("UI");
        PersistentBehaviourSetup::CreatePersistentInstance(Korvo::DependencyManager::StaticType());
        // Its events only: enabled, its first frame would load the real game's scenes.
        handler = Make("-SceneHandler")->AddComponent<SceneHandler>();
        handler->SetEnabled(false);
        handler->BecomeInstance();
        canvasObject = Make("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    void TearDown() override { SoundManager::GlobalVolume = 1.0f; }

    SceneObject* Child(const char* name, SceneObject* parent, bool active = true)
    {
        SceneObject* o = Make(name);
        o->GetTransform().SetParent(&parent->GetTransform(), false);
        o->SetActive(active);
        return o;
    }
    GameStatePanelUI* Panel(const char* name, GameState state, bool active = true)
    {
        auto* p = Child(name, canvasObject, active)->AddComponent<GameStatePanelUI>();
        p->activatePanelOnState = state;
        return p;
    }
    // The manager with its authored references, made in one batch as a scene would.
    UiManager* MakeManager()
    {
        World::ActivationBatch batch(world); // its components come to life on return
        SceneObject* o = Make("UiManager");
        auto* m = o->AddComponent<UiManager>();
        m->mainCanvas = canvas;
        m->loadingPanel = loading;
        m->finishUiHolder = holder;
        m->gameWinPanel = win;
        m->gameLosePanel = lose;
        m->coinsUI = coins;
        m->crystalUI = crystals;
        return m;
    }
    GameManager* MakeGameManager() { return Make("GameManager")->AddComponent<GameManager>(); }

    SharedPreferenceFolder prefs;
    SceneHandler* handler = nullptr;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    SceneObject* loading = Make("Loading");
    SceneObject* holder = Make("FinishHolder");
    SceneObject* win = Make("Win");
    SceneObject* lose = Make("Lose");
    TextLabel* coins = Make("Coins")->AddComponent<TextLabel>();
    TextLabel* crystals = Make("Crystals")->AddComponent<TextLabel>();
};

} // namespace

// A state change shows exactly the panels of that state, the ones inactive
// at start included; the finish holder is hidden when a manager is assigned.
TEST_F(UiManagerTest, StatePanelsFollowTheGameState)
{
    GameStatePanelUI* intro = Panel("Intro", GameState::Intro);
    GameStatePanelUI* play = Panel("Play", GameState::InGame, false);
    GameStatePanelUI* play2 = Panel("Play2", GameState::InGame, false);
    GameStatePanelUI* over = Panel("Over", GameState::GameOver);
    GameManager* gm = MakeGameManager();
    UiManager* ui = MakeManager();
    Step();
    EXPECT_EQ(ui->statePanels.size(), 4u);
    EXPECT_FALSE(holder->ActiveSelf());
    gm->StartGame();
    EXPECT_FALSE(intro->GetObject().ActiveSelf());
    EXPECT_TRUE(play->GetObject().ActiveSelf());
    EXPECT_TRUE(play2->GetObject().ActiveSelf());
    EXPECT_FALSE(over->GetObject().ActiveSelf());

    // A restart's new manager takes over, with the same panels, which show
    // its state at once (it starts in the intro without announcing it: the
    // start panel must come back); the old one reaches nothing any more.
    gm->LoseGame();
    ASSERT_TRUE(over->GetObject().ActiveSelf());
    holder->SetActive(true);
    GameManager* next = MakeGameManager();
    Step();
    EXPECT_FALSE(holder->ActiveSelf());
    EXPECT_EQ(ui->gameManager.Get(), next);
    EXPECT_TRUE(intro->GetObject().ActiveSelf());
    EXPECT_FALSE(play->GetObject().ActiveSelf());
    EXPECT_FALSE(over->GetObject().ActiveSelf());
    lose->SetActive(false);
    gm->LoseGame();
    gm->StartGame();
    EXPECT_FALSE(lose->ActiveSelf());
    EXPECT_TRUE(intro->GetObject().ActiveSelf());
    next->LoseGame();
    EXPECT_TRUE(lose->ActiveSelf());
    EXPECT_TRUE(over->GetObject().ActiveSelf());
    EXPECT_FALSE(play->GetObject().ActiveSelf());
}

TEST_F(UiManagerTest, FinishShowsThePanelOfTheOutcome)
{
    UiManager* ui = MakeManager();
    Step();
    struct Case {
        GameOutcome outcome;
        bool win, lose;
    };
    for (const Case c : {Case{GameOutcome::Defeat, false, true}, Case{GameOutcome::Victory, true, false},
                         Case{GameOutcome::Undefined, false, false}}) {
        ui->OnFinish(c.outcome);
        EXPECT_EQ(win->ActiveSelf(), c.win) << int(c.outcome);
        EXPECT_EQ(lose->ActiveSelf(), c.lose) << int(c.outcome);
    }
    // Unset panels are fine.
    ui->gameWinPanel = nullptr;
    ui->gameLosePanel = nullptr;
    ui->OnFinish(GameOutcome::Victory);
}

TEST_F(UiManagerTest, CountersShowTheirValues)
{
    UiManager* ui = MakeManager();
    struct Case {
        float coins;
        const char* text;
    };
    for (const Case c : {Case{0, "<b>0</b>"}, Case{999, "<b>999</b>"}, Case{1000, "<b>1k</b>"}, Case{10000, "<b>10k</b>"},
                         Case{1000000, "<b>1m</b>"}}) {
        ui->OnCoinsUpdate(c.coins);
        EXPECT_EQ(coins->text, c.text);
    }
    ui->OnCrystalUpdate(42);
    EXPECT_EQ(crystals->text, "42");
}

// Loading shows the loading panel; a destroyed manager leaves the scene
// handler's events, so a second copy of the UI reacts once and the first
// one is never called.
TEST_F(UiManagerTest, ADestroyedManagerLeavesTheSceneHandler)
{
    UiManager* first = MakeManager();
    Step();
    EXPECT_EQ(handler->OnLoadingStarted.Count(), 1u);
    handler->OnLoadingStarted.Invoke("Gameplay");
    EXPECT_TRUE(loading->ActiveSelf());
    handler->OnLoadingFinished.Invoke("Gameplay");
    EXPECT_FALSE(loading->ActiveSelf());

    Destroy(&first->GetObject());
    Step();
    EXPECT_EQ(handler->OnLoadingStarted.Count(), 0u);
    EXPECT_EQ(handler->OnLoadingFinished.Count(), 0u);
    MakeManager();
    Step();
    EXPECT_EQ(handler->OnLoadingStarted.Count(), 1u);
    handler->OnLoadingStarted.Invoke("UI");
    EXPECT_TRUE(loading->ActiveSelf());
}

// The audio button mutes and unmutes all sound, shows the matching icon,
// and the choice holds for the next run.
TEST_F(UiManagerTest, AudioButtonMutesAndRemembers)
{
    SceneObject* button = Child("Audio", canvasObject);
    auto* audio = button->AddComponent<AudioButtonUI>();
    audio->activeIcon = Child("On", button);
    audio->disabledIcon = Child("Off", button);
    UiManager* ui = MakeManager();
    Step();
    EXPECT_TRUE(audio->activeIcon->ActiveSelf());
    EXPECT_FALSE(audio->disabledIcon->ActiveSelf());
    EXPECT_EQ(SoundManager::GlobalVolume, 1.0f);

    ui->ToggleAudioButton();
    EXPECT_EQ(InternalAppData::Sound(), 0.0f);
    EXPECT_EQ(SoundManager::GlobalVolume, 0.0f);
    EXPECT_FALSE(audio->activeIcon->ActiveSelf());
    EXPECT_TRUE(audio->disabledIcon->ActiveSelf());

    // Next run: the stored choice is applied as soon as the UI exists.
    SoundManager::GlobalVolume = 1.0f;
    SceneObject* again = Make("Audio2");
    auto* audio2 = again->AddComponent<AudioButtonUI>();
    audio2->activeIcon = Child("On2", again);
    audio2->disabledIcon = Child("Off2", again);
    EXPECT_EQ(SoundManager::GlobalVolume, 0.0f);
    Step();
    EXPECT_TRUE(audio2->disabledIcon->ActiveSelf());
    audio2->ToggleSound();
    EXPECT_EQ(InternalAppData::Sound(), 1.0f);
    EXPECT_EQ(SoundManager::GlobalVolume, 1.0f);
    EXPECT_TRUE(audio2->activeIcon->ActiveSelf());
}

// The canvas gets the scene's main camera when the game starts, and again
// after a restart brings a new game state manager.
TEST_F(UiManagerTest, CanvasGetsTheMainCameraWhenTheGameStarts)
{
    SceneObject* cam = Make("Main Camera");
    cam->SetTag("MainCamera");
    Camera* camera = cam->AddComponent<Camera>();
    canvasObject->AddComponent<AttachCameraToCanvas>();
    GameManager* gm = MakeGameManager();
    Step();
    EXPECT_FALSE(canvas->worldCamera);
    gm->StartGame();
    EXPECT_EQ(canvas->worldCamera.Get(), camera);

    canvas->worldCamera = nullptr;
    GameManager* next = MakeGameManager();
    Step();
    next->StartGame();
    EXPECT_EQ(canvas->worldCamera.Get(), camera);
}

// The starter's authored event runs when it is created.
TEST_F(UiManagerTest, AutoGameStarterStartsTheGame)
{
    GameManager* gm = MakeGameManager();
    Step();
    {
        World::ActivationBatch batch(world);
        auto* starter = Make("Starter")->AddComponent<AutoGameStarter>();
        starter->onLateStart.calls.push_back({gm, {}, "StartGame"});
    }
    EXPECT_EQ(gm->CurrentGameState(), GameState::InGame);
}

// A pop-in cut short and started again starts from nothing and ends at the
// full authored scale, on real time.
TEST_F(UiManagerTest, PopInTwiceEndsAtFullScale)
{
    SceneObject* o = Make("Popup");
    o->GetTransform().SetLocalScale({2, 2, 2});
    auto* pop = o->AddComponent<PopoutOnEnable>();
    pop->popoutSpeed = 0.3f;
    EXPECT_EQ(o->GetTransform().LocalScale(), Vec3::Zero());
    world.time.timeScale = 0.0f; // paused: it plays all the same
    Step(6);
    const float partway = o->GetTransform().LocalScale().x;
    EXPECT_GT(partway, 0.0f);
    EXPECT_LT(partway, 2.0f);
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(o->GetTransform().LocalScale(), Vec3::Zero());
    Step(30);
    EXPECT_TRUE(Near(o->GetTransform().LocalScale(), {2, 2, 2}));
    world.time.timeScale = 1.0f;
}


// A counter whose text changes punches out and back to its own scale; the
// same text again, or the first text, does not; a punch cut short by the
// next change or by a restart killing every tween leaves no grown counter.
TEST_F(UiManagerTest, ACounterPopsWhenItChangesAndComesBackToItsScale)
{
    crystals->GetTransform().SetLocalScale({2, 2, 2});
    crystals->text = "0";
    UiManager* ui = MakeManager();
    Transform& t = crystals->GetTransform();
    const Vec3 rest{2, 2, 2};

    // Largest scale seen over `frames` frames.
    const auto peak = [&](int frames) {
        float most = 0.0f;
        for (int i = 0; i < frames; ++i) {
            Step();
            most = std::max(most, t.LocalScale().x);
        }
        return most;
    };

    ui->OnCrystalUpdate(0); // unchanged
    EXPECT_FLOAT_EQ(peak(30), 2.0f);
    ui->OnCrystalUpdate(1);
    EXPECT_GT(peak(30), 2.2f) << "a change punches the counter";
    EXPECT_TRUE(Near(t.LocalScale(), rest)) << "and it comes back to its own scale";

    ui->OnCrystalUpdate(2);
    Step(3);
    ui->OnCrystalUpdate(3); // the next change cuts the punch short
    EXPECT_LE(peak(30), 2.0f * ui->punchScale + 1e-3f);
    EXPECT_TRUE(Near(t.LocalScale(), rest));

    ui->OnCrystalUpdate(4);
    Step(3);
    Tweens::KillAll(); // a restart
    ASSERT_GT(t.LocalScale().x, 2.0f);
    ui->OnCrystalUpdate(4); // the new scene writes the counter again
    EXPECT_TRUE(Near(t.LocalScale(), rest));
    EXPECT_FLOAT_EQ(peak(30), 2.0f);

    // A counter with no text yet is appearing, not changing.
    coins->text.clear();
    ui->OnCoinsUpdate(120);
    EXPECT_FALSE(Tweens::IsTweening(coins->GetTransform()));
    ui->OnCoinsUpdate(130);
    EXPECT_TRUE(Tweens::IsTweening(coins->GetTransform()));
}

// With a minimum time the loading panel of a load that ends at once stays up
// that long in real time (paused or not); a load that lasts longer ends it
// at once; a load that starts while the panel is held keeps it up.
TEST_F(UiManagerTest, TheLoadingPanelStaysUpItsMinimumTime)
{
    UiManager* ui = MakeManager();
    ui->loadingMinTime = 0.5f;
    Step();
    world.time.timeScale = 0.0f; // real time counts
    handler->OnLoadingStarted.Invoke("Gameplay");
    Step();
    handler->OnLoadingFinished.Invoke("Gameplay");
    ASSERT_TRUE(loading->ActiveSelf()) << "held after a load of one frame";
    Step(20);
    EXPECT_TRUE(loading->ActiveSelf());
    Step(15);
    EXPECT_FALSE(loading->ActiveSelf()) << "gone after half a second";

    handler->OnLoadingStarted.Invoke("Gameplay");
    Step(40);
    handler->OnLoadingFinished.Invoke("Gameplay");
    EXPECT_FALSE(loading->ActiveSelf()) << "a long load ends it at once";

    handler->OnLoadingStarted.Invoke("Gameplay");
    handler->OnLoadingFinished.Invoke("Gameplay");
    Step(20);
    handler->OnLoadingStarted.Invoke("UI"); // the next load, while the panel is held
    Step(20);
    EXPECT_TRUE(loading->ActiveSelf()) << "the held panel's hiding does not cut the next load short";
    handler->OnLoadingFinished.Invoke("UI"); // a third of a second after it started
    Step(6);
    EXPECT_TRUE(loading->ActiveSelf());
    Step(8);
    EXPECT_FALSE(loading->ActiveSelf());
    world.time.timeScale = 1.0f;
}
