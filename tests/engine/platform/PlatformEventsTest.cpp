/*
 * Drives the platform event pump with synthetic SDL events and checks what the rest of the engine
 * sees of them. Each test starts PlatformEvents, queues events on SDL's own queue and calls
 * Step(), after which the results show up in a listening component, in the pump's flags or in
 * Input. Input is examined from an OnFed callback, so that has to be subscribed before the Step()
 * it is meant to observe.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/camera/Screen.h"
#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformEvents.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
class PauseListener : public Component {
    ENGINE_OBJECT(PauseListener)
public:
    std::vector<std::string> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { heard.push_back("quit"); }
};

// The window event code is stored only for SDL_WINDOWEVENT, because SDL_Event is a union and other
// types lay out those bytes differently.
void Push(Uint32 type, Uint8 windowEvent = 0)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_WINDOWEVENT)
        e.window.event = windowEvent;
    SDL_PushEvent(&e);
}
} // namespace

ENGINE_DEFINE_TYPE(PauseListener, Component) {}

TEST_F(WorldTest, BackgroundForegroundAndQuitReachComponents)
{
    auto* listener = Make()->AddComponent<PauseListener>();
    auto& events = world.System<PlatformEvents>();
    ASSERT_TRUE(events.Start(true));
    Step();

    Push(SDL_APP_WILLENTERBACKGROUND);
    Push(SDL_APP_DIDENTERBACKGROUND); // the second notice of the same change says nothing new
    Step();
    EXPECT_TRUE(events.Paused());
    Push(SDL_APP_DIDENTERFOREGROUND);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
    Step();
    // Six notices leave four entries: the repeated background notice adds none, while minimizing
    // and restoring count as a second pause and resume.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"pause", "resume", "pause", "resume"}));

    EXPECT_FALSE(events.QuitRequested());
    Push(SDL_QUIT);
    Step();
    EXPECT_TRUE(events.QuitRequested());
}

// The pump turns SDL's mouse, touch and key events into Input's pointers
// (pixels from the bottom left) and keys; touches get their own small ids.
TEST_F(WorldTest, MouseTouchesAndKeysReachInput)
{
    auto& events = world.System<PlatformEvents>();
    ASSERT_TRUE(events.Start(true));
    Screen::SetSize(720, 1280);
    Input& input = Input::Of(world);

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 987654321;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&e);
    // Counts callback runs; without it, a callback that never fired would let its checks pass
    // unnoticed.
    int fed = 0;
    input.OnFed.Subscribe([&] {
        ++fed;
        const PointerState* mouse = input.FindPointer(Input::MOUSE);
        ASSERT_NE(mouse, nullptr);
        EXPECT_TRUE(mouse->pressed);
        // SDL counts y from the top, so 200 becomes 1280 - 200 = 1080.
        EXPECT_EQ(mouse->position, (Vec2{100, 1080}));
        const PointerState* finger = input.FindPointer(1);
        ASSERT_NE(finger, nullptr);
        // Finger coordinates are fractions of the screen: 0.5 * 720 = 360 and 1280 - 0.25 * 1280 =
        // 960.
        EXPECT_EQ(finger->position, (Vec2{360, 960}));
        EXPECT_TRUE(input.GetKeyDown(Key::Space));
    });
    Step();
    EXPECT_EQ(fed, 1);

    // Losing the focus lets go of everything, without a pause.
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    // The first callback expects a pressed mouse and would fail on this step.
    input.OnFed.Clear();
    input.OnFed.Subscribe([&] {
        EXPECT_FALSE(input.AnyPointerHeld());
        EXPECT_TRUE(input.GetKeyUp(Key::Space));
    });
    Step();
    EXPECT_FALSE(events.Paused());
    EXPECT_TRUE(input.Pointers().empty());
}
