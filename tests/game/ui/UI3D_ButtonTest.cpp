/*
 * Builds a small canvas button in a test world and checks how it answers the pointer, its
 * interactable flag and its optional sounds, and how two of its colours derive from the base
 * colour. The fixture's MakeButton assembles the parts, Press and Release feed one pointer event
 * and run a frame, and the small readers turn the result into values to compare. UseSounds has to
 * come before MakeButton, which copies the sound pointers the fixture holds at that moment. The
 * last test compares three buttons in different states with a stored picture.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "engine/camera/Screen.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "game/audio/SoundAsset.h"
#include "game/audio/SoundManager.h"
#include "game/core/ConfigHandler.h"
#include "game/core/PersistentBehaviourSetup.h"
#include "game/ui/UI3D_Button.h"
#include "support/UiPicture.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Shared canvas, sounds and helpers. What MakeButton and UseSounds leave in the members is what
// the checks read later, so their order within a test matters.
class UI3DButtonTest : public WorldTest {
protected:
    void SetUp() override
    {
        // The pointer positions depend on this size: middle is half of it, 720 / 2 = 360 and 1280
        // / 2 = 640.
        Screen::SetSize(720, 1280);
        canvasObject = Make("Canvas");
        canvasObject->AddComponent<Canvas>();
        canvasObject->AddComponent<RectTransform>();
    }

    // The object is parented with false, so its local placement is not recomputed to hold a world
    // position; the rect is then set from the given position and size.
    SceneObject* Element(const char* name, SceneObject* parent, Vec2 position, Vec2 size)
    {
        SceneObject* o = Make(name);
        o->GetTransform().SetParent(&parent->GetTransform(), false);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return o;
    }
    // A button as content would author it: a base, the body on it with its
    // shadow and centre, a dependent on the body.
    UI3D_Button* MakeButton(Vec2 at, Color base, bool interactable = true)
    {
        World::ActivationBatch batch(world); // its components come to life on return
        SceneObject* root = Element("Button", canvasObject, at, {200, 90});
        // A clear image draws nothing visible: what shows of the button is the body and its
        // centre.
        root->AddComponent<Image>()->color = Color::Clear();
        SceneObject* body = Element("Body", root, {0, 0}, {200, 80});
        auto* bodyImage = body->AddComponent<Image>();
        bodyImage->sprite = "UI/Rounded";
        bodyImage->type = ImageType::Sliced;
        bodyImage->borderScale = 0.75f;
        auto* shadow = body->AddComponent<Shadow>();
        SceneObject* center = Element("Center", body, {0, 4}, {180, 56});
        auto* centerImage = center->AddComponent<Image>();
        centerImage->sprite = "UI/Rounded";
        centerImage->type = ImageType::Sliced;
        centerImage->borderScale = 0.6f;
        // The member is overwritten by each call, so after several buttons it refers to the last
        // one's dependent only.
        dependent = center->AddComponent<Shadow>(); // any component will do
        // The button's fields are filled while the batch is still open, so when it comes to life
        // it already finds its images, shadow, sounds and starting interactable state. Without
        // UseSounds both sound pointers are null here.
        auto* b = root->AddComponent<UI3D_Button>();
        b->interactable = interactable;
        b->ButtonData.baseColor = base;
        b->ButtonData.bodyImage = bodyImage;
        b->ButtonData.centerImage = centerImage;
        b->ButtonData.imageShadow = shadow;
        b->ButtonData.activeDependents = {dependent};
        b->ButtonData.pointerDownSound = downSound;
        b->ButtonData.pointerUpSound = upSound;
        return b;
    }
    // Body and shadow move by opposite amounts. Raised, the body is at {0, 10} and its shadow's
    // offset is {0, -10}, which puts the shadow at 10 - 10 = 0; sunk, both are zero. The shadow
    // thus stays in place while the body travels.
    Vec2 BodyAt(UI3D_Button* b) { return b->ButtonData.bodyImage->GetComponent<RectTransform>()->anchoredPosition; }
    Vec2 ShadowOffset(UI3D_Button* b) { return b->ButtonData.imageShadow->effectDistance; }
    // Needed only by tests that count sounds. The resource root is set first, because the two
    // sounds are loaded by paths relative to it.
    void UseSounds()
    {
        ASSERT_TRUE(AudioDevice::Get().Open(AudioOutput::Loopback));
        Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
        ConfigHandler::ClearCache();
        sounds = static_cast<SoundManager*>(PersistentBehaviourSetup::CreatePersistentInstance(SoundManager::StaticType()));
        downSound = Resources::Load<SoundAsset>("Sounds/mine");
        upSound = Resources::Load<SoundAsset>("Sounds/cash");
        ASSERT_TRUE(downSound && upSound) << "the game's mine or cash sound did not load";
    }
    // Counts the handles the manager holds at the moment, not a running total; without UseSounds
    // there is no manager and the count is 0.
    size_t Played() const { return sounds ? sounds->GetCurrentHandles().size() : 0; }
    void Press(Vec2 at)
    {
        // The event is fed first and the frame run after it, so a check right after the call sees
        // the button's answer.
        Input::Of(world).FeedPointerDown(Input::MOUSE, at);
        Step();
    }
    void Release(Vec2 at)
    {
        Input::Of(world).FeedPointerUp(Input::MOUSE, at);
        Step();
    }

    SceneObject* canvasObject = nullptr;
    Component* dependent = nullptr;
    SoundManager* sounds = nullptr;
    const SoundAsset* downSound = nullptr;
    const SoundAsset* upSound = nullptr;
    // The centre of the fixture's screen, where a button made at {0, 0} lies.
    const Vec2 middle{360, 640};
};

} // namespace

// Needs no world or fixture, as both colour functions are static and take just the base colour.
TEST(UI3DButtonColors, CentreAndShadowFollowTheBody)
{
    struct Case {
        Color base, center, shadow;
    };
    // In HSV terms the centre keeps hue and value with saturation cut to three quarters, and the
    // shadow takes full saturation at 0.8 of the value. For {0, 0.5, 1} the centre's lowest
    // channel is 1 - 0.75 = 0.25 and its middle one 0.25 + 0.75 * 0.5 = 0.625; the shadow is {0,
    // 0.5 * 0.8, 0.8}.
    for (const Case c : {Case{{1, 0, 0}, {1, 0.25f, 0.25f}, {0.8f, 0, 0}},
                         // A grey has hue 0: its shadow, at full saturation, is a dark red.
                         Case{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.4f, 0, 0}},
                         Case{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                         Case{{0, 0.5f, 1}, {0.25f, 0.625f, 1}, {0, 0.4f, 0.8f}}}) {
        EXPECT_TRUE(Near(UI3D_Button::CenterColorFor(c.base), c.center, 1e-4f)) << c.base.r << c.base.g << c.base.b;
        EXPECT_TRUE(Near(UI3D_Button::ShadowColorFor(c.base), c.shadow, 1e-4f)) << c.base.r << c.base.g << c.base.b;
    }
}

// Press sinks with its sound, release rises with its own; changing the state
// through UpdateInteractable plays nothing.
TEST_F(UI3DButtonTest, PressSinksAndReleaseRisesWithTheirSounds)
{
    UseSounds();
    UI3D_Button* b = MakeButton({0, 0}, {1, 0, 0});
    // Checked before any frame has run: the colours are applied by the time MakeButton returns.
    EXPECT_TRUE(Near(b->ButtonData.bodyImage->color, {1, 0, 0}));
    EXPECT_TRUE(Near(b->ButtonData.imageShadow->effectColor, {0.8f, 0, 0}));
    Step();
    EXPECT_EQ(BodyAt(b), (Vec2{0, 10}));
    EXPECT_EQ(ShadowOffset(b), (Vec2{0, -10}));
    Step(); // the layout the pointer meets

    Press(middle);
    EXPECT_EQ(BodyAt(b), (Vec2{0, 0}));
    EXPECT_EQ(ShadowOffset(b), (Vec2{0, 0}));
    EXPECT_FALSE(dependent->Enabled());
    EXPECT_EQ(Played(), 1u);
    Release({0, 0}); // off the button: it still rises
    EXPECT_EQ(BodyAt(b), (Vec2{0, 10}));
    EXPECT_TRUE(dependent->Enabled());
    EXPECT_EQ(Played(), 2u);

    // Goes down and up again without the pointer; the count must stay at the two sounds of the
    // real press and release.
    b->UpdateInteractable(false);
    b->UpdateInteractable(true);
    b->Validate();
    EXPECT_EQ(Played(), 2u);
}

// Not interactable: sunk, dependents off, and a release leaves it so.
TEST_F(UI3DButtonTest, NotInteractableStaysSunk)
{
    UI3D_Button* b = MakeButton({0, 0}, {0.2f, 0.8f, 0.4f});
    Step(2);
    b->UpdateInteractable(false);
    // No frame is run between the call and the check, so the change has to take effect inside
    // UpdateInteractable.
    EXPECT_EQ(BodyAt(b), (Vec2{0, 0}));
    EXPECT_FALSE(dependent->Enabled());
    Press(middle);
    Release(middle);
    EXPECT_EQ(BodyAt(b), (Vec2{0, 0}));
    EXPECT_FALSE(dependent->Enabled());
    b->UpdateInteractable(true);
    EXPECT_EQ(BodyAt(b), (Vec2{0, 10}));
    EXPECT_TRUE(dependent->Enabled());
}

// ignoreDown: never sinks, no press sound, but the release still runs with its sound.
TEST_F(UI3DButtonTest, IgnoreDownNeverSinks)
{
    UseSounds();
    UI3D_Button* b = MakeButton({0, 0}, {1, 1, 0});
    b->ButtonData.ignoreDown = true;
    Step(2);
    Press(middle);
    EXPECT_EQ(BodyAt(b), (Vec2{0, 10}));
    EXPECT_TRUE(dependent->Enabled());
    EXPECT_EQ(Played(), 0u);
    Release(middle);
    EXPECT_EQ(Played(), 1u);
}

// A button without sounds moves silently (no error about a missing asset).
TEST_F(UI3DButtonTest, WithoutSoundsMovesSilently)
{
    UI3D_Button* b = MakeButton({0, 0}, {1, 0, 1});
    Step(2);
    Press(middle);
    EXPECT_EQ(BodyAt(b), (Vec2{0, 0}));
    Release(middle);
    EXPECT_EQ(BodyAt(b), (Vec2{0, 10}));
    // The position checks alone would pass even if the null sounds were reported, so the log is
    // checked as well.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Raised, held down, and not interactable, side by side.
TEST_F(UI3DButtonTest, PictureRaisedSunkAndNotInteractable)
{
    // Matches the screen size set below, so one canvas unit is one pixel. The buttons, 90 high and
    // 110 apart, leave gaps of 20, and the middle one is centred at {120, 180}, where the pointer
    // goes down.
    canvasObject->GetComponent<Canvas>()->referenceResolution = {240, 360};
    SceneObject* back = Make("Backdrop");
    back->GetTransform().SetParent(&canvasObject->GetTransform(), false);
    auto* rt = back->AddComponent<RectTransform>();
    // Anchors at opposite corners with no size delta stretch the backdrop over the whole canvas.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    back->AddComponent<Image>()->color = {0.9f, 0.94f, 1.0f, 1};
    MakeButton({0, 110}, {0.23f, 0.53f, 1.0f});
    MakeButton({0, 0}, {0.18f, 0.8f, 0.44f});
    MakeButton({0, -110}, {0.91f, 0.2f, 0.29f}, false);
    Screen::SetSize(240, 360);
    Step(2);
    Input::Of(world).FeedPointerDown(Input::MOUSE, {120, 180}); // holds the middle one down
    const UiPictureResult r =
        CompareUiPicture(world, 240, 360, std::string(MINER_TEST_DATA_DIR) + "/game/ui/reference", "ui3d_buttons");
    // Where nothing could be drawn the test is skipped instead of failed; the comparison counts
    // only with a picture.
    if (!r.drawn)
        GTEST_SKIP() << "no offscreen GL here";
    EXPECT_TRUE(r.failure.empty()) << r.failure;
}
