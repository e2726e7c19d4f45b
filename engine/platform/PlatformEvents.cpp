/*
 * Drains SDL's event queue on each OnPlatformEvents call and turns it into input, pauses and quit
 * requests for one World. Start comes first: until it has SDL's events running the pump returns at
 * once, and the quit flag is raised by the signal handlers or RequestQuit. Each event goes to the
 * open Window before it is handled here, so a resize has updated Screen by the time later pointer
 * positions are converted. The quit flag is shared by the whole process, while the pause state and
 * the finger table belong to one object.
 */
#include "engine/platform/PlatformEvents.h"

#include <SDL.h>
#include <algorithm>
#include <csignal>

#include "engine/camera/Screen.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"

namespace engine {

namespace {
// A volatile sig_atomic_t is what a signal handler may safely write, so the handler sets this and
// does nothing else. Nothing puts it back to 0: a quit, once asked for, stands.
volatile std::sig_atomic_t quitSignal = 0;
void OnQuitSignal(int) { quitSignal = 1; }

Key KeyOf(SDL_Keycode code)
{
    // The three range cases need Key's letters, digits and function keys to be consecutive and in
    // SDL's order: SDLK_d is SDLK_a + 3, so it becomes Key::A + 3.
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    switch (code) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    default: return Key::Unknown;
    }
}

// SDL gives window points from the top left; the input API wants drawable
// pixels from the bottom left (the two differ on high-density screens).
Vec2 MousePixels(Uint32 windowId, int x, int y)
{
    // The scale stays 1 if the window is gone or a size reads as zero, which also avoids dividing
    // by zero.
    float sx = 1.0f;
    float sy = 1.0f;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (w > 0 && h > 0 && dw > 0 && dh > 0) {
            sx = static_cast<float>(dw) / static_cast<float>(w);
            sy = static_cast<float>(dh) / static_cast<float>(h);
        }
    }
    // In a 360x640 window with a 720x1280 drawable both scales are 2, so a click at (90, 160)
    // becomes (180, 1280 - 320) = (180, 960).
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::Height()) - static_cast<float>(y) * sy};
}

Vec2 TouchPixels(float x, float y)
{
    // SDL gives touches as fractions of the window from the top left, so no window lookup is
    // needed: y = 0.25 on a 1280 pixel high screen becomes 960.
    return {x * static_cast<float>(Screen::Width()), (1.0f - y) * static_cast<float>(Screen::Height())};
}
} // namespace

PlatformEvents::PlatformEvents(World& world) : world(world) {}

PlatformEvents::~PlatformEvents()
{
    if (sdlStarted)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool PlatformEvents::Start(bool useSdl)
{
    Input::Of(world);
    if (useSdl) {
        // Touches arrive as touches; SDL's copies of them as mouse events
        // would press the UI twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        // The other direction: a mouse click must not arrive as a finger too.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
            // SDL turns SIGINT and SIGTERM into its quit event.
            sdlStarted = true;
            return true;
        }
        Log::Warning("Platform events are not available: {}", SDL_GetError());
    }
    // Reached when SDL was not wanted and also when it failed to start, so Ctrl+C still ends the
    // run through QuitRequested.
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
    return false;
}

bool PlatformEvents::QuitRequested() const { return quitSignal != 0; }

void PlatformEvents::RequestQuit() { quitSignal = 1; }

void PlatformEvents::SetPaused(bool nowPaused)
{
    // SDL announces each move to or from the background twice (WILL, then DID); components hear
    // only of the change.
    if (paused == nowPaused)
        return;
    paused = nowPaused;
    // Whatever was held when the app went away is let go first, so that no
    // component keeps acting on a touch that ended while it was away.
    if (paused)
        Input::Of(world).ReleaseAll();
    world.NotifyPause(paused);
}

int PlatformEvents::FingerPointer(int64_t finger, bool assign)
{
    for (const auto& [f, id] : fingers)
        if (f == finger)
            return id;
    if (!assign)
        return -1;
    // Takes the lowest free id: with 1 and 3 in use, the next finger gets 2.
    int id = 1;
    while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& entry) { return entry.second == id; }))
        ++id;
    fingers.emplace_back(finger, id);
    return id;
}

void PlatformEvents::ForgetFinger(int64_t finger)
{
    std::erase_if(fingers, [finger](const auto& entry) { return entry.first == finger; });
}

void PlatformEvents::OnPlatformEvents(World&)
{
    if (!sdlStarted)
        return;
    Input& input = Input::Of(world);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (Window* window = Window::Current())
            window->HandleEvent(e); // size changes, F11
        switch (e.type) {
        // Only raises the flag; the rest of the queue is still handled in this call.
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
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                input.ReleaseAll(); // the up would go to another window
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID)
                break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                input.FeedPointerDown(Input::MOUSE, MousePixels(e.button.windowID, e.button.x, e.button.y));
            else
                input.FeedPointerUp(Input::MOUSE, MousePixels(e.button.windowID, e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                input.FeedPointerMove(Input::MOUSE, MousePixels(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            input.FeedPointerDown(FingerPointer(e.tfinger.fingerId, true), TouchPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            // A finger whose press was not seen has no id (-1), and its motion is dropped.
            if (const int id = FingerPointer(e.tfinger.fingerId, false); id > 0)
                input.FeedPointerMove(id, TouchPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (const int id = FingerPointer(e.tfinger.fingerId, false); id > 0)
                input.FeedPointerUp(id, TouchPixels(e.tfinger.x, e.tfinger.y));
            // Must follow the lookup above, which needs the entry; from here the id is free for
            // another finger.
            ForgetFinger(e.tfinger.fingerId);
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat)
                input.FeedKeyDown(KeyOf(e.key.keysym.sym));
            break;
        case SDL_KEYUP: input.FeedKeyUp(KeyOf(e.key.keysym.sym)); break;
        default: break;
        }
    }
    // Comes after the queue is empty, and also in frames that had no events.
    input.NotifyFed();
}

} // namespace engine
