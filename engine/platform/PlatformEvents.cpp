#include "engine/platform/PlatformEvents.h"

#include <SDL.h>
#include <csignal>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"

namespace engine {

namespace {
volatile std::sig_atomic_t quitSignal = 0;
void OnQuitSignal(int) { quitSignal = 1; }
} // namespace

PlatformEvents::PlatformEvents(World& world) : world(world) {}

PlatformEvents::~PlatformEvents()
{
    if (sdlStarted)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool PlatformEvents::Start(bool useSdl)
{
    if (useSdl) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
            // SDL turns SIGINT and SIGTERM into its quit event.
            sdlStarted = true;
            return true;
        }
        Log::Warning(std::string("Platform events are not available: ") + SDL_GetError());
    }
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    return false;
}

bool PlatformEvents::QuitRequested() const { return quitSignal != 0; }

void PlatformEvents::RequestQuit() { quitSignal = 1; }

void PlatformEvents::SetPaused(bool nowPaused)
{
    if (paused == nowPaused)
        return;
    paused = nowPaused;
    world.NotifyPause(paused);
}

void PlatformEvents::OnPlatformEvents(World&)
{
    if (!sdlStarted)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (Window* window = Window::Current())
            window->HandleEvent(e); // size changes, F11
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: RequestQuit(); break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: SetPaused(true); break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: SetPaused(false); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                SetPaused(true);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
                SetPaused(false);
            break;
        default: break;
        }
    }
}

} // namespace engine
