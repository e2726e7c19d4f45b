/*
 * Draws frames into EGL framebuffer objects without a window, reads them back as top-row-first
 * RGBA8, and stores or loads such pictures as image files. Opening a context takes a counted hold
 * on the EGL display, creates and binds the context, then builds its render targets; the
 * destructor undoes this in reverse. A frame goes from BeginFrame through drawing to EndFrame,
 * with samples resolved into a plain framebuffer that ReadPixels reads. Outside Emscripten, PNG
 * files are compressed in parallel bands that are joined into one zlib stream; there,
 * stb_image_write does the encoding.
 */
#include "engine/platform/GraphicsContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

namespace {

#ifndef __EMSCRIPTEN__
// Appends the value with its highest byte first, the order PNG and the zlib checksum use: 1280
// becomes 0, 0, 5, 0.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    out.insert(out.end(), b, b + 4);
}

// The length written first counts the data alone, while the CRC covers the four type letters and
// the data, hence size + 4 from `start`. With no data, as for IEND, the chunk is still 12 bytes:
// length, type and CRC.
void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size)
{
    Put32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    Put32(out, static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(size + 4))));
}

// A band of a picture's rows, filtered and deflated on its own: raw
// deflate that ends on a byte boundary (or ends the stream, for the last
// band), with the Adler-32 of the bytes it packs.
struct Band {
    // PackBand fills these in, and ok stays false if it gives up early. The length is that of the
    // filtered bytes before packing, which adler32_combine needs; 1 is the Adler-32 of no bytes at
    // all.
    std::vector<uint8_t> packed;
    uLong adler = 1;
    uLong length = 0;
    bool ok = false;
};

// Packs rows y0 up to but not including y1. It only reads the image and writes only its own Band,
// so several calls can run at once without a lock.
void PackBand(const PixelImage& image, int y0, int y1, bool last, Band& band)
{
    // Every row filtered against the one above (the first row as it is).
    const size_t row = static_cast<size_t>(image.width) * 4;
    // Each row takes one more byte than its pixels, for the PNG filter number in front. A band 720
    // pixels wide has rows of 2881 bytes.
    std::vector<uint8_t> filtered((row + 1) * static_cast<size_t>(y1 - y0));
    for (int y = y0; y < y1; ++y) {
        uint8_t* o = &filtered[(row + 1) * static_cast<size_t>(y - y0)];
        const uint8_t* r = &image.rgba[row * static_cast<size_t>(y)];
        if (y == 0) {
            o[0] = 0; // none
            std::memcpy(o + 1, r, row);
            continue;
        }
        o[0] = 2; // up
        // The row above comes from the unfiltered image, even when it belongs to the band before,
        // so no band waits for another. The difference wraps at 256: 3 under 5 is stored as 254,
        // and a decoder adding 5 gets 3 back.
        const uint8_t* above = r - row;
        for (size_t x = 0; x < row; ++x)
            o[1 + x] = static_cast<uint8_t>(r[x] - above[x]);
    }
    band.length = static_cast<uLong>(filtered.size());
    band.adler = adler32(1, filtered.data(), static_cast<uInt>(filtered.size()));
    z_stream z{};
    // Negative window bits ask for raw deflate, with no zlib header or checksum of its own.
    // Otherwise each band would carry a pair of them in the middle of the joined stream.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    band.packed.resize(deflateBound(&z, band.length) + 16);
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    z.next_out = band.packed.data();
    z.avail_out = static_cast<uInt>(band.packed.size());
    // A sync flush ends on a byte boundary without marking the end of the stream, so the next
    // band's bytes can follow directly. Only the last band may finish, since a decoder stops
    // there.
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    // A flush is known to be complete only if output space is left over; with none left, zlib may
    // still hold bytes back. The last band has to report the end of the stream instead.
    band.ok = last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    band.packed.resize(z.total_out);
    deflateEnd(&z);
}

// RGBA8 as a PNG, deflated at zlib's fastest level in up to four bands at
// once (each band's deflate starts afresh; the file is a few hundred bytes
// larger for it). About twenty times faster than stb_image_write's encoder
// on a frame of the game, and its files come out smaller.
bool EncodePng(const PixelImage& image, std::vector<uint8_t>& out)
{
    // One band for each whole 128 rows, between 1 and 4: a height of 100 gives 1, 300 gives 2 and
    // 1280 gives 4.
    const int bands = std::clamp(image.height / 128, 1, 4);
    std::vector<Band> band(static_cast<size_t>(bands));
    // Multiplying before dividing spreads the rows evenly and makes the last boundary exactly the
    // height. For 1280 rows in 4 bands the boundaries are 0, 320, 640, 960 and 1280.
    const auto rowOf = [&](int b) { return static_cast<int>(static_cast<long>(image.height) * b / bands); };
    std::vector<std::thread> workers;
    for (int b = 1; b < bands; ++b) {
        // The band number is captured by value because the loop changes it while workers run. The
        // rest is captured by reference, so the workers must be joined before this function
        // returns, and the band vector must keep its size until then.
        const auto pack = [&, b] { PackBand(image, rowOf(b), rowOf(b + 1), b == bands - 1, band[static_cast<size_t>(b)]); };
        try {
            workers.emplace_back(pack);
        } catch (const std::system_error&) {
            pack(); // no thread to be had: here, then
        }
    }
    // The calling thread packs the first band itself, so four bands need three extra threads and a
    // small picture needs none.
    PackBand(image, 0, rowOf(1), bands == 1, band[0]);
    for (std::thread& t : workers)
        t.join();

    // One zlib stream: its header, the bands in order, the Adler-32 of all.
    std::vector<uint8_t> packed = {0x78, 0x01};
    uLong adler = band[0].adler;
    for (size_t b = 0; b < band.size(); ++b) {
        if (!band[b].ok)
            return false;
        packed.insert(packed.end(), band[b].packed.begin(), band[b].packed.end());
        // Joins two checksums without going over the bytes again. The bands must be combined in
        // file order, each with its own unpacked length, or the result would not match the whole
        // stream.
        if (b > 0)
            adler = adler32_combine(adler, band[b].adler, static_cast<z_off_t>(band[b].length));
    }
    Put32(packed, static_cast<uint32_t>(adler));

    static constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(SIGNATURE, SIGNATURE + 8);
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(image.width));
    Put32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());
    PutChunk(out, "IDAT", packed.data(), packed.size());
    PutChunk(out, "IEND", nullptr, 0);
    return true;
}
#endif

} // namespace

bool WritePng(const std::string& path, const PixelImage& image, std::string* error)
{
    // The size check matters as much as the empty one: the encoders trust width and height and
    // would read past the end of a shorter buffer.
    if (image.Empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        if (error)
            *error = "cannot write " + path + ": the image is empty";
        return false;
    }
#ifdef __EMSCRIPTEN__
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error)
            *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
#else
    std::vector<uint8_t> png;
    // The whole file is built in memory before the path is opened, so a picture that fails to
    // compress leaves a file already there untouched.
    if (!EncodePng(image, png)) {
        if (error)
            *error = "cannot write " + path + ": the picture does not compress";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error)
            *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Kept because fclose may overwrite errno. The close is checked too, since buffered bytes may
    // reach the disk only then; the message uses the saved error if the write failed and the
    // current one if only the close did.
    const int writeErrno = errno;
    if (std::fclose(f) != 0 || !written) {
        if (error)
            *error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        // A partly written picture is removed, so that no truncated PNG is left under the name.
        std::remove(path.c_str());
        return false;
    }
#endif
    return true;
}

bool ReadImage(const std::string& path, PixelImage& out, std::string* error)
{
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image convert every picture to four channels, whatever the file holds;
    // n receives the file's own count, which is not needed. On failure `out` is left as it was.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error)
            *error = "cannot read " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

PixelImage HalfSize(const PixelImage& image)
{
    PixelImage out;
    if (image.Empty())
        return out;
    out.width = std::max(1, image.width / 2);
    out.height = std::max(1, image.height / 2);
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    // A side of one pixel has no second pixel to read, so its step is 0 and both samples fall on
    // pixel 0. With a width of 5 the output is 2 wide and reads columns 0 and 1, then 2 and 3.
    const int dx = image.width > 1 ? 1 : 0, dy = image.height > 1 ? 1 : 0;
    uint8_t* o = out.rgba.data();
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x, o += 4) {
            const uint8_t* a = image.At(2 * x * dx, 2 * y * dy);
            const uint8_t* b = image.At(2 * x * dx + dx, 2 * y * dy);
            const uint8_t* c = image.At(2 * x * dx, 2 * y * dy + dy);
            const uint8_t* d = image.At(2 * x * dx + dx, 2 * y * dy + dy);
            for (int k = 0; k < 4; ++k)
                o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
    return out;
}

void GraphicsContext::Finish() { glFinish(); }

namespace {

// Reads the bound read framebuffer into an image, top row first.
PixelImage ReadBound(int width, int height)
{
    PixelImage img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<size_t>(width) * height * 4);
    // Keeps GL from padding the rows, which the flip below takes to be exactly width * 4 bytes
    // apart. At an alignment of 8, a row of 3 pixels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // GL returns the bottom row first, so rows are swapped from the outside in. With 5 rows, 0
    // swaps with 4 and 1 with 3, while the middle one stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &img.rgba[y * row];
        uint8_t* b = &img.rgba[(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return img;
}

} // namespace

bool IsSoftwareRenderer()
{
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Without a current context GL gives no name, and the answer is then false, the same as for
    // hardware. Ask only after MakeCurrent().
    if (!r)
        return false;
    const std::string renderer(r);
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (renderer.find(name) != std::string::npos)
            return true;
    return false;
}

namespace {

std::string GlDescription()
{
    auto str = [](GLenum e) {
        const auto* s = reinterpret_cast<const char*>(glGetString(e));
        return std::string(s ? s : "?");
    };
    return str(GL_VERSION) + " (" + str(GL_RENDERER) + ")";
}

// Every offscreen context opens the one surfaceless display, and EGL ends a
// display for all its contexts at once: it is ended when the last context
// that opened it goes.
std::mutex displayMutex;
// How many contexts hold each display. A display without an entry is not initialised as far as
// this code is concerned.
std::map<EGLDisplay, int> displayUsers;

// Only the first holder initialises the display; later ones just add to the count. A failed start
// erases the new entry, so the next attempt begins from zero again.
bool HoldDisplay(EGLDisplay display)
{
    std::lock_guard lock(displayMutex);
    int& users = displayUsers[display];
    if (users == 0) {
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            eglTerminate(display);
            displayUsers.erase(display);
            return false;
        }
    }
    ++users;
    return true;
}

void ReleaseDisplay(EGLDisplay display)
{
    std::lock_guard lock(displayMutex);
    auto it = displayUsers.find(display);
    if (it == displayUsers.end() || --it->second > 0)
        return;
    displayUsers.erase(it);
    eglTerminate(display);
}

// A framebuffer object of colour and depth, multisampled when asked, with a
// single-sample one beside it that the samples resolve into for reading.
class OffscreenContext : public GraphicsContext {
public:
    // The GL objects can be deleted only while their context is current, so it is bound first and
    // unbound before it is destroyed. Afterwards the calling thread has no current context, even
    // if another one was bound before. The display is released last, since the calls above need
    // it.
    ~OffscreenContext() override
    {
        if (display != EGL_NO_DISPLAY) {
            if (context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
                DeleteTargets();
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            }
            if (context != EGL_NO_CONTEXT)
                eglDestroyContext(display, context);
            if (ownsDisplay)
                ReleaseDisplay(display);
        }
    }

    // The steps depend on each other: display, API, context, current context, then targets. A
    // false return may leave some of them done; the destructor cleans up whatever was reached.
    bool Open(const OffscreenOptions& options, std::string& error)
    {
        api = options.api;
        if (const char* env = std::getenv("MINER_GL_API"); env && api == GraphicsApi::GlCore33 &&
                                                              std::string(env) == "gles")
            api = GraphicsApi::Gles30;
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
            return false;
        }
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) {
            error = "no surfaceless EGL display";
            return false;
        }
        if (!HoldDisplay(display)) {
            // Cleared because no hold was taken, so the destructor skips all its EGL calls.
            display = EGL_NO_DISPLAY;
            error = "the surfaceless EGL display does not initialise";
            return false;
        }
        ownsDisplay = true;
        const bool gles = api == GraphicsApi::Gles30;
        // eglCreateContext makes a context for the API bound on this thread, so this has to come
        // first.
        if (!eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
            error = gles ? "EGL cannot bind OpenGL ES" : "EGL cannot bind desktop OpenGL";
            return false;
        }
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                        gles ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        // Surfaceless contexts need no config on Mesa; one is used when offered.
        if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0)
            config = nullptr;
        const std::vector<EGLint> ctxAttribs = ContextAttribs(gles);
        context = eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttribs.data());
        if (context == EGL_NO_CONTEXT) {
            error = std::string("EGL cannot create a ") + (gles ? "GLES 3.0" : "GL 3.3 core") + " context";
            return false;
        }
        if (!MakeCurrent()) {
            error = "the EGL context cannot be made current";
            return false;
        }
        // The renderer's name can be read only now that the context is current. With 4 samples
        // asked for, samplesOnSoftware false and llvmpipe drawing, this gives 0 and MakeTargets
        // then uses a single sample.
        wantSamples = options.samplesOnSoftware || !IsSoftwareRenderer() ? options.samples : 0;
        description = GlDescription();
        if (!MakeTargets(options.width, options.height)) {
            error = "the framebuffer object is incomplete";
            return false;
        }
        return true;
    }

    // GLES 3.0, or desktop GL 3.3 core.
    static std::vector<EGLint> ContextAttribs(bool gles)
    {
        if (gles)
            return {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        return {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    }

    // A context sharing `parent`'s objects, on `parent`'s display, current on this thread.
    bool OpenShared(const OffscreenContext& parent, int w, int h, std::string& error)
    {
        // The display is borrowed: no hold is counted and ownsDisplay stays false. It therefore
        // stays initialised only as long as a context that owns a hold is alive, and the parent
        // must outlive this one.
        display = parent.display;
        api = parent.api;
        config = parent.config;
        const bool gles = api == GraphicsApi::Gles30;
        if (!eglBindAPI(gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
            error = gles ? "EGL cannot bind OpenGL ES" : "EGL cannot bind desktop OpenGL";
            return false;
        }
        const std::vector<EGLint> ctxAttribs = ContextAttribs(gles);
        context = eglCreateContext(display, config ? config : EGL_NO_CONFIG_KHR, parent.context, ctxAttribs.data());
        if (context == EGL_NO_CONTEXT) {
            error = "EGL cannot create a context that shares the frame's objects";
            return false;
        }
        if (!MakeCurrent()) {
            error = "the shared EGL context cannot be made current";
            return false;
        }
        wantSamples = 1;
        description = parent.description;
        if (!MakeTargets(w, h)) {
            error = "the shared context's framebuffer object is incomplete";
            return false;
        }
        return true;
    }

    std::unique_ptr<GraphicsContext> CreateShared(int w, int h, std::string& error) override
    {
        auto shared = std::make_unique<OffscreenContext>();
        if (!shared->OpenShared(*this, std::max(1, w), std::max(1, h), error))
            return nullptr;
        return shared;
    }

    // Renderbuffers are shared between contexts and framebuffers are not, so this is what a
    // sharing context can attach to a framebuffer of its own. With MSAA it holds the picture only
    // once the samples are resolved. Resize() replaces it, so ask for the number again afterwards.
    unsigned ColorRenderbufferId() const override { return colourRb; }

    bool MakeCurrent() override
    {
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
    }

    // Needs the context current. Nothing is cleared here; the previous frame's pixels remain until
    // a pass clears them.
    void BeginFrame() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, samples > 1 ? msaaFbo : fbo);
        glViewport(0, 0, width, height);
        resolved = false;
    }

    void EndFrame() override
    {
        Resolve();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    PixelImage ReadPixels() override
    {
        GLint drawBinding = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
        Resolve();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        PixelImage img = ReadBound(width, height);
        // Resolving and reading both move the bindings, so the draw framebuffer found on entry is
        // bound again and drawing can go on. The read binding is set to that same framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
        return img;
    }

    int Width() const override { return width; }
    int Height() const override { return height; }
    unsigned FramebufferId() const override { return samples > 1 ? msaaFbo : fbo; }
    GraphicsApi Api() const override { return api; }
    int Samples() const override { return samples; }
    std::string Description() const override { return description; }

    // Sizes below 1 are raised to 1, so (0, -5) asks for 1 x 1. An unchanged size keeps the
    // targets and their pixels, while a new one starts from cleared targets. The context must be
    // current.
    bool Resize(int w, int h) override
    {
        w = std::max(1, w);
        h = std::max(1, h);
        if (w == width && h == height)
            return true;
        DeleteTargets();
        return MakeTargets(w, h);
    }

private:
    void Resolve()
    {
        if (samples <= 1 || resolved)
            return;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        // Both rectangles are the same size because GL does not scale while resolving samples.
        // Only colour is copied, so the depth in the plain framebuffer is not the scene's.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        resolved = true;
    }

    // Overwrites the object numbers, so earlier targets must already have gone through
    // DeleteTargets() or they would leak.
    bool MakeTargets(int w, int h)
    {
        width = w;
        height = h;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Takes the smaller of what was asked for and what the driver allows: 4 asked with a limit
        // of 2 gives 2. Anything below 2 counts as 1, which means no multisampled framebuffer.
        samples = std::min(wantSamples, static_cast<int>(maxSamples));
        if (samples < 2)
            samples = 1;

        auto makeFbo = [&](GLuint& f, GLuint& colour, GLuint& depth, int s) {
            glGenFramebuffers(1, &f);
            glBindFramebuffer(GL_FRAMEBUFFER, f);
            glGenRenderbuffers(1, &colour);
            glBindRenderbuffer(GL_RENDERBUFFER, colour);
            if (s > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            if (s > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH24_STENCIL8, w, h);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
            return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        };
        // Only the plain framebuffer decides success, since every read goes through it. If the
        // multisampled one fails, samples drops to 1 and FramebufferId() then names the plain one.
        bool ok = makeFbo(fbo, colourRb, depthRb, 1);
        if (samples > 1 && !makeFbo(msaaFbo, msaaColourRb, msaaDepthRb, samples)) {
            Log::Warning("Offscreen drawing: no multisampled framebuffer; drawing without MSAA");
            samples = 1;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, FramebufferId());
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return ok;
    }

    void DeleteTargets()
    {
        const GLuint fbos[] = {fbo, msaaFbo};
        const GLuint rbs[] = {colourRb, depthRb, msaaColourRb, msaaDepthRb};
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // GL ignores the number 0, so targets that were not made need no check. Zeroing the fields
        // afterwards makes a second call harmless.
        glDeleteFramebuffers(2, fbos);
        glDeleteRenderbuffers(4, rbs);
        fbo = msaaFbo = colourRb = depthRb = msaaColourRb = msaaDepthRb = 0;
    }

    EGLDisplay display = EGL_NO_DISPLAY;
    bool ownsDisplay = false; // false for a context sharing another's display
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    GraphicsApi api = GraphicsApi::GlCore33;
    std::string description;
    int width = 0, height = 0;
    // The count asked for is kept apart from the count in use, so each Resize() tries for the full
    // number again, even after a fallback to 1.
    int wantSamples = 4;
    int samples = 1;
    bool resolved = false;
    GLuint fbo = 0, colourRb = 0, depthRb = 0;
    GLuint msaaFbo = 0, msaaColourRb = 0, msaaDepthRb = 0;
};

} // namespace

std::unique_ptr<GraphicsContext> CreateOffscreenContext(const OffscreenOptions& options, std::string& error)
{
    auto ctx = std::make_unique<OffscreenContext>();
    // On failure the half-opened context is destroyed on return, which gives back its EGL context
    // and its hold on the display.
    if (!ctx->Open(options, error))
        return nullptr;
    return ctx;
}

} // namespace engine
