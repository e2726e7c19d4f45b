#pragma once
// The game's window (SDL2) with its GL context: GL 3.3 core on desktops,
// GLES 3.0 where the platform asks for it (or where core GL cannot be had),
// vsync on, resizable, portrait 720x1280 by default, scaled down to fit the
// desktop. F11 toggles fullscreen. Every change of size reaches
// Screen::SetSize with the drawable size in pixels (high-DPI aware).
//
// There is one window at a time; PlatformEvents hands it the window events
// it pumps (HandleEvent).

#include <memory>
#include <string>

#include "engine/platform/GraphicsContext.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Miner";
    int width = 720;  // in pixels of a phone; scaled down to fit the desktop
    int height = 1280;
    bool vsync = true;
    int samples = 4;  // MSAA samples asked for; the window opens without when refused
    bool samplesOnSoftware = true; // false: none on a software renderer (see IsSoftwareRenderer)
    bool fullscreen = false;
    GraphicsApi api = GraphicsApi::GlCore33; // MINER_GL_API=gles asks for GLES
};

class Window : public GraphicsContext {
public:
    // Null, with `error` saying why (no display, no GL), when no window can be opened.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    // The open window, or null.
    static Window* Current();
    ~Window() override;

    bool MakeCurrent() override;
    void BeginFrame() override;
    void EndFrame() override;
    PixelImage ReadPixels() override;
    int Width() const override { return width; }
    int Height() const override { return height; }
    unsigned FramebufferId() const override { return 0; }
    GraphicsApi Api() const override { return api; }
    int Samples() const override { return samples; }
    std::string Description() const override { return description; }
    bool IsWindow() const override { return true; }

    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen; }
    bool Minimised() const { return minimised; }
    // Size changes, minimising and F11; other events are left alone.
    void HandleEvent(const SDL_Event& event);
    // Reads the drawable size again and passes it on to Screen.
    void UpdateSize();

private:
    Window() = default;

    SDL_Window* window = nullptr;
    void* glContext = nullptr;
    GraphicsApi api = GraphicsApi::GlCore33;
    std::string description;
    int width = 0, height = 0;
    int samples = 1;
    bool fullscreen = false;
    bool minimised = false;
    bool videoStarted = false;
};

} // namespace engine
