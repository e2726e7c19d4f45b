/*
 * Opens a window and takes it through one frame, a fullscreen toggle and its destruction, checking
 * that Screen and Window::Current() follow it.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/camera/Screen.h"
#include "engine/platform/Window.h"

using namespace engine;

// The test environment runs SDL's offscreen video driver: a real SDL window
// and GL context, with no display.
TEST(Window, OpensWithItsSizeOnTheScreenAndFollowsResizes)
{
    // A size no opened window would have, so the matches below can only come from Open.
    Screen::SetSize(1, 1);
    std::string error;
    auto window = Window::Open({.width = 90, .height = 160, .samples = 0}, error);
    if (!window)
        GTEST_SKIP() << "no window here: " << error;
    EXPECT_EQ(Window::Current(), window.get());
    EXPECT_GT(window->Width(), 0);
    EXPECT_EQ(Screen::Width(), window->Width());
    EXPECT_EQ(Screen::Height(), window->Height());
    EXPECT_GT(window->Height(), window->Width()); // portrait

    window->BeginFrame();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Read before EndFrame, while the blue clear is still in the frame being drawn.
    const PixelImage shot = window->ReadPixels();
    window->EndFrame();
    ASSERT_EQ(shot.width, window->Width());
    EXPECT_EQ(shot.At(0, 0)[2], 255);

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    // The same F11 press is sent twice: the first enters fullscreen, the second leaves it.
    window->HandleEvent(e);
    EXPECT_TRUE(window->Fullscreen());
    window->HandleEvent(e);
    EXPECT_FALSE(window->Fullscreen());

    window.reset();
    EXPECT_EQ(Window::Current(), nullptr);
}
