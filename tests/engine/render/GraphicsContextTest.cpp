#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <filesystem>

#include "engine/platform/GraphicsContext.h"

using namespace engine;

namespace {

struct ContextCase {
    const char* name;
    GraphicsApi api;
    int samples;
};

class OffscreenContextTest : public testing::TestWithParam<ContextCase> {};

} // namespace

TEST_P(OffscreenContextTest, ClearsReadsBackAndResizes)
{
    const ContextCase c = GetParam();
    std::string error;
    auto ctx = CreateOffscreenContext({.width = 32, .height = 16, .samples = c.samples, .api = c.api}, error);
    if (!ctx)
        GTEST_SKIP() << "no offscreen GL here: " << error;
    EXPECT_EQ(ctx->Api(), c.api);
    EXPECT_GE(ctx->Samples(), 1);
    if (c.samples <= 1) {
        EXPECT_EQ(ctx->Samples(), 1);
    }

    ctx->BeginFrame();
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The top half green: the image must come back with its top row first.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 8, 32, 8);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const PixelImage mid = ctx->ReadPixels(); // inside the frame
    ctx->EndFrame();
    ASSERT_EQ(mid.width, 32);
    ASSERT_EQ(mid.height, 16);
    EXPECT_EQ(mid.At(0, 0)[1], 255);
    EXPECT_EQ(mid.At(0, 0)[0], 0);
    EXPECT_EQ(mid.At(31, 15)[0], 255);
    EXPECT_EQ(mid.At(31, 15)[1], 0);
    EXPECT_EQ(ctx->ReadPixels().rgba, mid.rgba); // after the frame, the same picture

    ASSERT_TRUE(ctx->Resize(8, 4));
    ctx->BeginFrame();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ctx->EndFrame();
    const PixelImage small = ctx->ReadPixels();
    ASSERT_EQ(small.width, 8);
    ASSERT_EQ(small.height, 4);
    EXPECT_EQ(small.At(7, 3)[2], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A shared context draws into its own frame, which the context it shares
// with reads through the colour renderbuffer; and each context of the one
// display keeps working when another goes (the display ends with the last).
TEST_P(OffscreenContextTest, ASharedContextsFrameIsReadableAndContextsOutliveEachOther)
{
    const ContextCase c = GetParam();
    std::string error;
    auto first = CreateOffscreenContext({.width = 16, .height = 8, .samples = c.samples, .api = c.api}, error);
    if (!first)
        GTEST_SKIP() << "no offscreen GL here: " << error;
    auto shared = first->CreateShared(16, 8, error);
    ASSERT_TRUE(shared) << error;
    EXPECT_EQ(shared->Samples(), 1);
    EXPECT_EQ(shared->Api(), c.api);
    ASSERT_NE(shared->ColorRenderbufferId(), 0u);
    shared->BeginFrame(); // current on this thread since it was made
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();

    ASSERT_TRUE(first->MakeCurrent());
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, shared->ColorRenderbufferId());
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    uint8_t pixel[4] = {};
    glReadPixels(3, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[0], 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);

    auto second = CreateOffscreenContext({.width = 4, .height = 4, .samples = 1, .api = c.api}, error);
    ASSERT_TRUE(second) << error;
    shared.reset();
    first.reset();
    ASSERT_TRUE(second->MakeCurrent());
    second->BeginFrame();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    second->EndFrame();
    EXPECT_EQ(second->ReadPixels().At(1, 1)[1], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Apis, OffscreenContextTest,
                         testing::Values(ContextCase{"core", GraphicsApi::GlCore33, 1},
                                         ContextCase{"coreMsaa", GraphicsApi::GlCore33, 4},
                                         ContextCase{"gles", GraphicsApi::Gles30, 1},
                                         ContextCase{"glesMsaa", GraphicsApi::Gles30, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Png, WritesAndReadsBackTheSamePixels)
{
    PixelImage img;
    img.width = 3;
    img.height = 2;
    for (int i = 0; i < 6; ++i)
        img.rgba.insert(img.rgba.end(), {static_cast<uint8_t>(i * 40), 7, static_cast<uint8_t>(255 - i), 255});
    const auto path = (std::filesystem::temp_directory_path() / "miner-png-test.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(path, img, &error)) << error;
    PixelImage back;
    ASSERT_TRUE(ReadImage(path, back, &error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);
    std::filesystem::remove(path);
}

// A picture tall enough to be packed in several bands at once reads back
// the same, rows at the bands' edges too.
TEST(Png, TallPictureReadsBackTheSame)
{
    for (const int height : {127, 128, 600, 1281}) {
        PixelImage img;
        img.width = 37;
        img.height = height;
        uint32_t state = 12345;
        for (int i = 0; i < img.width * img.height * 4; ++i) {
            state = state * 1664525u + 1013904223u;
            // Runs of one colour and noise, so deflate finds matches and misses.
            img.rgba.push_back(static_cast<uint8_t>(i % 400 < 200 ? i / 400 : state >> 24));
        }
        const auto path = (std::filesystem::temp_directory_path() / "miner-png-tall.png").string();
        std::string error;
        ASSERT_TRUE(WritePng(path, img, &error)) << error;
        PixelImage back;
        ASSERT_TRUE(ReadImage(path, back, &error)) << error;
        EXPECT_EQ(back.height, height);
        EXPECT_TRUE(back.rgba == img.rgba) << height << " rows";
        std::filesystem::remove(path);
    }
}

TEST(Png, RefusesWhatCannotBeWrittenOrRead)
{
    std::string error;
    EXPECT_FALSE(WritePng("/tmp/x.png", PixelImage{}, &error));
    EXPECT_NE(error.find("empty"), std::string::npos);
    PixelImage one{1, 1, {1, 2, 3, 4}};
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", one, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    PixelImage back;
    EXPECT_FALSE(ReadImage("/nonexistent-dir/x.png", back, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

// The mipmap levels textures are given: half the size, rounded down and at
// least 1, each pixel the rounded mean of the block above it.
TEST(MipLevel, HalvesEachSideAndAveragesBlocks)
{
    struct Case {
        int w, h;
        int halfW, halfH;
    };
    for (const Case c : {Case{4, 2, 2, 1}, Case{5, 3, 2, 1}, Case{1, 4, 1, 2}, Case{4, 1, 2, 1}, Case{1, 1, 1, 1}}) {
        PixelImage img;
        img.width = c.w;
        img.height = c.h;
        // Channel 0 counts along the row, 1 down the column, 2 alternates 0 and 255, 3 is opaque.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                img.rgba.insert(img.rgba.end(), {static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10),
                                                 static_cast<uint8_t>((x + y) % 2 ? 255 : 0), 255});
        const PixelImage half = HalfSize(img);
        ASSERT_EQ(half.width, c.halfW) << c.w << "x" << c.h;
        ASSERT_EQ(half.height, c.halfH) << c.w << "x" << c.h;
        ASSERT_EQ(half.rgba.size(), static_cast<size_t>(c.halfW * c.halfH * 4));
        for (int y = 0; y < half.height; ++y)
            for (int x = 0; x < half.width; ++x) {
                // The block's columns and rows (one of each along a side of one pixel).
                const float mx = c.w > 1 ? 2 * x + 0.5f : 0, my = c.h > 1 ? 2 * y + 0.5f : 0;
                EXPECT_NEAR(half.At(x, y)[0], mx * 10, 1) << c.w << "x" << c.h << " at " << x << "," << y;
                EXPECT_NEAR(half.At(x, y)[1], my * 10, 1) << c.w << "x" << c.h << " at " << x << "," << y;
                EXPECT_EQ(half.At(x, y)[3], 255);
                if (c.w > 1 || c.h > 1) {
                    EXPECT_EQ(half.At(x, y)[2], 128) << c.w << "x" << c.h << ": as much black as white";
                }
            }
    }
    EXPECT_TRUE(HalfSize(PixelImage{}).Empty());
}
