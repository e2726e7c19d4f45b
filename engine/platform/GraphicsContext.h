#pragma once
// Where frames are drawn: a window (Window.h) or an offscreen framebuffer
// (CreateOffscreenContext), behind one interface, so that the drawing code is
// the same for both. GL headers stay out of here.
//
// How a module draws into a frame (the renderer does this once a frame):
//   1. ctx.MakeCurrent();  ctx.BeginFrame();   // binds the frame's framebuffer,
//                                               // viewport = Width() x Height()
//   2. the 3D pass: the Renderer draws the scene, clearing colour and depth;
//   3. the UI pass: drawn on top, depth test off, alpha blending on, into the
//      framebuffer that is bound (FramebufferId()), in pixels of Width() x Height();
//   4. optionally ctx.ReadPixels() (a screenshot of what has been drawn so far);
//   5. ctx.EndFrame();                          // window: present; offscreen: resolve.
// A pass must leave the framebuffer binding as it found it. The Renderer's
// FrameHooks (Renderer.h) let other modules add passes after the 3D pass.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Pixels in RGBA8, the top row first. (Not to be confused with the UI's
// Image component, engine/ui/Image.h: two classes of one name would break
// the program wherever both are used.)
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4

    bool Empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y), y counted from the top.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Writes `image` as a PNG file; false, with `error` naming the file, if it cannot be written.
bool WritePng(const std::string& path, const PixelImage& image, std::string* error = nullptr);
// Reads a PNG (or any image stb_image knows) as RGBA8; false, with `error` naming the file, on failure.
bool ReadImage(const std::string& path, PixelImage& out, std::string* error = nullptr);
// The next smaller mipmap level of `image`: half its size in each direction
// (rounded down, at least 1), each pixel the mean of the 2 x 2 block above it
// (of the one or two pixels there are along a side of one pixel; an odd last
// row or column is left out, as GL's own levels do).
PixelImage HalfSize(const PixelImage& image);

enum class GraphicsApi {
    GlCore33, // desktop OpenGL 3.3 core: #version 330 core
    Gles30,   // OpenGL ES 3.0: #version 300 es
};

class GraphicsContext {
public:
    virtual ~GraphicsContext() = default;

    virtual bool MakeCurrent() = 0;
    // Starts a frame: binds its framebuffer and sets the viewport to the whole frame.
    virtual void BeginFrame() = 0;
    // Ends the frame: a window presents it (waiting for vsync when on), an
    // offscreen context resolves its samples.
    virtual void EndFrame() = 0;
    // The colour drawn so far in this frame (or the last frame, after EndFrame).
    virtual PixelImage ReadPixels() = 0;
    // Waits until everything asked of GL so far has been drawn (for timing).
    virtual void Finish();

    // Drawable size in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The GL framebuffer a frame draws into (0 is the window's own).
    virtual unsigned FramebufferId() const = 0;
    virtual GraphicsApi Api() const = 0;
    // Colour samples per pixel of the frame's framebuffer (1 without MSAA).
    virtual int Samples() const = 0;
    // "GL 4.5 (Core Profile) Mesa ..." and the like, for logs.
    virtual std::string Description() const = 0;
    // False for a context that draws only when a picture is asked for.
    virtual bool IsWindow() const { return false; }
    // Changes the size of an offscreen frame; a window's size follows the
    // window, so it refuses (false).
    virtual bool Resize(int /*width*/, int /*height*/) { return false; }

    // A second context that shares this one's textures, buffers,
    // renderbuffers, programs and sync objects (not its framebuffers or
    // vertex arrays), drawing into its own single-sample offscreen frame of
    // the given size. It is made current on the calling thread, which is the
    // thread that must use and destroy it. Null, with `error` saying why,
    // where this context cannot share (a window).
    virtual std::unique_ptr<GraphicsContext> CreateShared(int /*width*/, int /*height*/, std::string& error)
    {
        error = "this context cannot share its objects";
        return nullptr;
    }
    // The renderbuffer that holds the frame's single-sample colour, which a
    // sharing context can read; 0 where there is none (a window).
    virtual unsigned ColorRenderbufferId() const { return 0; }
};

struct OffscreenOptions {
    int width = 720;
    int height = 1280;
    int samples = 4;            // MSAA samples asked for; fewer where the driver has fewer; 0 or 1: none
    bool samplesOnSoftware = true; // false: none on a software renderer (see IsSoftwareRenderer)
    GraphicsApi api = GraphicsApi::GlCore33;
};

// True when the current GL context draws on the CPU (Mesa's llvmpipe,
// softpipe or swrast). There, 4x MSAA about doubles the time of a frame of
// the game (15.9 against 8.2 ms at 720x1280), where a phone's GPU resolves
// it for almost nothing; the game asks for MSAA only of hardware.
bool IsSoftwareRenderer();

// An offscreen context (EGL without any window system, drawing into a
// framebuffer object). Null, with `error` saying why, where no EGL display or
// context can be had. The environment variable MINER_GL_API=gles picks GLES
// when `api` is left at its default.
std::unique_ptr<GraphicsContext> CreateOffscreenContext(const OffscreenOptions& options, std::string& error);

} // namespace engine
