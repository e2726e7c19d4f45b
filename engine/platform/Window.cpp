/*
 * Opens an SDL window with a GL context by trying settings in turn until one works, then keeps its
 * drawable size in step with Screen. Open records each resource in the object as it gets it, and
 * the destructor releases just those, so a failed Open can simply return. BeginFrame and EndFrame
 * enclose a frame's drawing, and ReadPixels belongs before EndFrame, because a swap leaves the
 * back buffer's contents undefined. Resizes and fullscreen changes both go through UpdateSize, the
 * one place that sets the width and height.
 */
#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/camera/Screen.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Does not own the window: the caller of Open does, and the destructor clears this.
Window* current = nullptr;
} // namespace

Window* Window::Current() { return current; }

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error)
{
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<Window> w(new Window());
    const char* chosenDriver = std::getenv("SDL_VIDEODRIVER");
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a display server there is nothing to open; asking SDL anyway
    // makes its Wayland probe print errors of its own.
    if (!chosenDriver && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    // Set at once, so that every failure below shuts the video subsystem down through the
    // destructor.
    w->videoStarted = true;
    // SDL falls back on drivers that show nothing; those count as a display
    // only when asked for by name (as tests do).
    if (const char* driver = SDL_GetCurrentVideoDriver();
        !chosenDriver && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        error = std::string("SDL found only its '") + driver + "' video driver";
        return nullptr;
    }

    // Portrait phone size, scaled down (never up) to fit the desktop with a margin.
    int winW = std::max(1, options.width), winH = std::max(1, options.height);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // On a usable area of 1920x1080, a 720x1280 request is limited by height: 1080 * 0.92 /
        // 1280 is about 0.776, which gives 558x993.
        const float scale = std::min({1.0f, usable.w * 0.95f / winW, usable.h * 0.92f / winH});
        winW = std::max(1, static_cast<int>(winW * scale));
        winH = std::max(1, static_cast<int>(winH * scale));
    }

    GraphicsApi api = options.api;
    // Only the value "gles" has an effect; anything else leaves the choice to the options.
    if (const char* env = std::getenv("MINER_GL_API"); env && std::strcmp(env, "gles") == 0)
        api = GraphicsApi::Gles30;
    // Hidden until its context is settled: a window opened again without
    // MSAA never shows twice. (A browser's canvas is always there.)
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifndef __EMSCRIPTEN__
    flags |= SDL_WINDOW_HIDDEN;
#endif
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Tries core GL (or GLES) with MSAA, then without, then the other API.
    const GraphicsApi apis[] = {api, api == GraphicsApi::GlCore33 ? GraphicsApi::Gles30 : GraphicsApi::GlCore33};
    std::string lastError;
    for (GraphicsApi a : apis) {
        // With the default options the attempts are core with 4 samples, core with none, GLES with
        // 4, then GLES with none.
        const int sampleTries[] = {options.samples > 1 ? options.samples : 0, 0};
        for (int s : sampleTries) {
            // Attributes outlive a failed attempt, so each one starts from SDL's defaults. They
            // have to be set before the window is created, since its pixel format is chosen then.
            SDL_GL_ResetAttributes();
            const bool gles = a == GraphicsApi::Gles30;
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, s > 1 ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s > 1 ? s : 0);
            SDL_Window* sw = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              winW, winH, flags);
            if (!sw) {
                lastError = SDL_GetError();
                continue;
            }
            SDL_GLContext gl = SDL_GL_CreateContext(sw);
            if (!gl) {
                lastError = SDL_GetError();
                SDL_DestroyWindow(sw);
                continue;
            }
            // Creating the context also made it current, so the renderer can be asked about. The
            // check is skipped when s is 0, so the attempt without samples can be accepted.
            if (s > 1 && !options.samplesOnSoftware && IsSoftwareRenderer()) {
                // Known only once a context is there: open again without.
                SDL_GL_DeleteContext(gl);
                SDL_DestroyWindow(sw);
                continue;
            }
            w->window = sw;
            w->glContext = gl;
            w->api = a;
            break;
        }
        // The break above leaves only the loop over samples; this one stops the other API from
        // being tried.
        if (w->window)
            break;
    }
    if (!w->window) {
        error = "no GL window: " + lastError;
        return nullptr;
    }
    w->fullscreen = options.fullscreen;
    SDL_ShowWindow(w->window);
    SDL_GL_MakeCurrent(w->window, w->glContext);
    // Some displays (a virtual X server) have no vsync; frames are paced by the caller then.
    if (options.vsync && SDL_GL_SetSwapInterval(1) != 0)
        Log::Info("The window has no vsync: {}", SDL_GetError());
    if (!options.vsync)
        SDL_GL_SetSwapInterval(0);
    // The driver may grant another sample count than the one asked for, so the real one is read
    // back; no sample buffers counts as 1.
    GLint sampleBuffers = 0, sampleCount = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glGetIntegerv(GL_SAMPLES, &sampleCount);
    w->samples = sampleBuffers > 0 ? std::max(1, static_cast<int>(sampleCount)) : 1;
    // glGetString may return null, which std::string must not be given; "?" stands in for it.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    w->description = std::string(version ? version : "?") + " (" + (renderer ? renderer : "?") + ", video " +
                     (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?") + ")";
    w->UpdateSize();
    // Set last, so Current never returns a window that failed to open.
    current = w.get();
    return w;
}

Window::~Window()
{
    // Another window may have become current since; it must stay so.
    if (current == this)
        current = nullptr;
    // Released in reverse order of creation: context, window, then the video subsystem.
    if (glContext)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext));
    if (window)
        SDL_DestroyWindow(window);
    if (videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::MakeCurrent() { return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(glContext)) == 0; }

void Window::BeginFrame()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

void Window::EndFrame() { SDL_GL_SwapWindow(window); }

PixelImage Window::ReadPixels()
{
    PixelImage img;
    img.width = width;
    img.height = height;
    // Widened before multiplying, so that a large image does not overflow int.
    img.rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL returns the bottom row first; swapping rows from both ends puts the top row first. With 5
    // rows, 0 and 4 then 1 and 3 change places, and the middle one stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(img.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         img.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         img.rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    return img;
}

void Window::SetFullscreen(bool on)
{
    // On failure the flag keeps its old value, so the next F11 asks for the same change again.
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Fullscreen cannot be changed: {}", SDL_GetError());
        return;
    }
    fullscreen = on;
    UpdateSize();
}

void Window::UpdateSize()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    // A size of zero is raised to 1, so the viewport and Screen never get an empty area.
    width = std::max(1, w);
    height = std::max(1, h);
    Screen::SetSize(width, height);
}

void Window::HandleEvent(const SDL_Event& e)
{
    // Ignoring key repeat keeps a held F11 from flipping back and forth.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
        SetFullscreen(!fullscreen);
        return;
    }
    if (e.type != SDL_WINDOWEVENT || e.window.windowID != SDL_GetWindowID(window))
        return;
    switch (e.window.event) {
    // One resize may send both events; reading the size twice does no harm.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
    case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        minimised = false;
        UpdateSize();
        break;
    default: break;
    }
}

} // namespace engine
