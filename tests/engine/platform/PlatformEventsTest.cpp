#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Component.h"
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
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"pause", "resume", "pause", "resume"}));

    EXPECT_FALSE(events.QuitRequested());
    Push(SDL_QUIT);
    Step();
    EXPECT_TRUE(events.QuitRequested());
}
