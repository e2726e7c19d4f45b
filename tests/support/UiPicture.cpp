/*
 * Draws a world into a temporary offscreen context, captures the pixels and compares them with a
 * PNG. Without a context it returns early with `drawn` false; after that, `drawn` stays true and
 * problems are told through `failure`. The context is attached to the world's render system only
 * while the frame is drawn and captured.
 */
#include "support/UiPicture.h"

#include <cstdlib>
#include <filesystem>

#include "engine/camera/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

UiPictureResult CompareUiPicture(World& world, int width, int height, const std::string& referenceDir,
                                 const std::string& name, int tolerance, double allowedShare, bool gles)
{
    UiPictureResult result;
    std::string error;
    auto context = CreateOffscreenContext(
        {.width = width, .height = height, .samples = 1, .api = gles ? GraphicsApi::Gles30 : GraphicsApi::GlCore33},
        error);
    if (!context)
        return result;
    result.drawn = true;
    RenderSystem& render = world.System<RenderSystem>();
    render.SetContext(context.get());
    // Lay the UI out for this screen size (and let it find the renderer).
    world.Frame();
    const PixelImage got = render.Capture();
    // Detached while the context still exists: it is destroyed on return, but the world lives on.
    render.SetContext(nullptr);

    const std::string ref = referenceDir + "/" + name + ".png";
    const std::filesystem::path outDir = std::filesystem::absolute("ui-test-output");
    std::filesystem::create_directories(outDir);
    // The suffix keeps the two APIs' output apart, though both are compared with the same
    // reference.
    const std::string out = (outDir / (name + (gles ? "-gles" : "") + ".png")).string();
    // Only the desktop GL picture may replace a reference; a `gles` call goes on to compare even
    // when updating.
    if (std::getenv("MINER_UPDATE_REFERENCES") && !gles) {
        if (!WritePng(ref, got, &error))
            result.failure = error;
        return result;
    }
    PixelImage want;
    if (!ReadImage(ref, want, &error)) {
        WritePng(out, got);
        result.failure = error + "; the picture drawn is at " + out;
        return result;
    }
    // Checked before the loop below, which uses offsets from `got` to index `want`.
    if (want.width != got.width || want.height != got.height) {
        WritePng(out, got);
        result.failure = "the reference " + ref + " has another size; the picture drawn is at " + out;
        return result;
    }
    size_t off = 0;
    for (size_t i = 0; i < got.rgba.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(got.rgba[i + c]) - int(want.rgba[i + c])) > tolerance) {
                // Counts a pixel once, however many channels are off. With a tolerance of 24,
                // channel values 100 and 124 match, while 100 and 125 do not.
                ++off;
                break;
            }
    // At 720 x 1280 a share of 0.01 allows 9216 pixels to be off; 9217 fail.
    if (double(off) / (double(got.width) * got.height) > allowedShare) {
        WritePng(out, got);
        result.failure = name + ": " + std::to_string(off) + " pixels differ by more than " +
                         std::to_string(tolerance) + " from the reference " + ref + "; the picture drawn is at " + out;
    }
    return result;
}
