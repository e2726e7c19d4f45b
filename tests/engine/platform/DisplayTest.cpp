#include "engine/platform/Display.h"

#include <SDL.h>

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Without a video subsystem nothing is asked of SDL and nothing is granted.
TEST(Display, WithoutVideoNothingIsKnownOrGranted)
{
    Display::Reset();
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "another test left the video subsystem up";
    EXPECT_EQ(Display::RefreshRate(), std::nullopt);
    EXPECT_FALSE(Display::SetSwapInterval(1));
    EXPECT_EQ(Display::SwapInterval(), std::nullopt);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the query must not start the video subsystem";
}

// With video up (the offscreen driver) but no GL context, the rate is what
// the display reports (or unknown) and a swap interval cannot be granted.
TEST(Display, VideoWithoutAContextGrantsNoSwapInterval)
{
    Display::Reset();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no video driver here: " << SDL_GetError();
    const std::optional<int> rate = Display::RefreshRate();
    if (rate) {
        EXPECT_GT(*rate, 0);
    }
    EXPECT_FALSE(Display::SetSwapInterval(1));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_EQ(Display::RefreshRate(), std::nullopt);
}

TEST(Display, ATestBackendAnswersInsteadOfTheDisplay)
{
    Display::SetBackendForTests([] { return std::optional<int>(144); }, [](int interval) { return interval != 2; });
    EXPECT_EQ(Display::RefreshRate(), 144);
    EXPECT_TRUE(Display::SetSwapInterval(1));
    EXPECT_FALSE(Display::SetSwapInterval(2)); // refused: the last granted one stays
    EXPECT_EQ(Display::SwapInterval(), 1);
    Display::Reset();
    EXPECT_EQ(Display::SwapInterval(), std::nullopt);
}

} // namespace
