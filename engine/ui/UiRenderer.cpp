/*
 * Turns a UiMesh into GL draw calls, one for each batch. The constructor builds the shader and the
 * vertex layout once; each Draw then uploads the vertices, grows the shared index buffer if the
 * mesh needs it, and goes through the batches in order, binding each one's texture. Textures are
 * made when a batch first asks for them and kept until the renderer goes.
 */
#include "engine/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/GlProgram.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiSprites.h"

namespace engine {

namespace {

// Maps pixels to clip space: on a screen 1920 wide, x = 0 gives -1, 960 gives 0 and 1920 gives 1.
// The GLSL header is put in front when the program is linked.
const char* VERTEX = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vMode;
void main()
{
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 1 is a glyph's distance field: the edge sits at one half, and the
// smoothing follows how fast the field changes on screen, so text of any
// size gets an edge about one pixel soft.
const char* FRAGMENT = R"(
in vec2 vUv;
in vec4 vColor;
in float vMode;
uniform sampler2D uTex;
out vec4 fragColor;
void main()
{
    vec4 t = texture(uTex, vUv);
    float w = max(fwidth(t.a) * 0.7, 1.0 / 255.0);
    float edge = smoothstep(0.5 - w, 0.5 + w, t.a);
    fragColor = vMode > 0.5 ? vec4(vColor.rgb, vColor.a * edge) : t * vColor;
}
)";

void SetFiltering()
{
    // Only level 0 is uploaded, and GL's default minifying filter wants mipmaps: without this line
    // the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

UiRenderer::UiRenderer(GraphicsContext& context)
{
    const std::string header = GlslHeader(context.Api());
    std::string error;
    program = LinkGlProgram(header + VERTEX, header + FRAGMENT, error);
    // A zero program marks the failed state: the buffers are not made, and Draw returns at once.
    if (!program) {
        Log::Error("UI drawing: the UI shader cannot be built: {}", error);
        return;
    }
    screenLocation = glGetUniformLocation(program, "uScreen");
    glUseProgram(program);
    // glUniform1i acts on the program in use, so it needs the glUseProgram above. Unit 0 is the
    // one Draw makes active.
    glUniform1i(glGetUniformLocation(program, "uTex"), 0);

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    // Bound before the rest because it records the index buffer binding and, for each attribute,
    // the vertex buffer bound at that moment. Draw binds it again to get all of that back.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised, so bytes 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, mode)));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer()
{
    // The context may be gone already; GL ignores names it no longer knows.
    if (program)
        glDeleteProgram(program);
    if (vao)
        glDeleteVertexArrays(1, &vao);
    if (vbo)
        glDeleteBuffers(1, &vbo);
    if (ebo)
        glDeleteBuffers(1, &ebo);
    if (!atlasTextures.empty())
        glDeleteTextures(static_cast<GLsizei>(atlasTextures.size()), atlasTextures.data());
    if (!spriteTextures.empty())
        glDeleteTextures(static_cast<GLsizei>(spriteTextures.size()), spriteTextures.data());
}

unsigned UiRenderer::TextureFor(int texture)
{
    // Both branches leave the texture they return bound, which is what Draw relies on. Names are
    // made on first use; a zero in either list means none yet.
    if (const int page = UiAtlas::PageOf(texture); page >= 0) {
        const UiAtlas& atlas = UiAtlas::Get();
        if (page >= atlas.PageCount())
            return TextureFor(0);
        const size_t p = static_cast<size_t>(page);
        if (p >= atlasTextures.size()) {
            atlasTextures.resize(p + 1, 0);
            atlasRevisions.resize(p + 1, 0);
        }
        if (!atlasTextures[p]) {
            glGenTextures(1, &atlasTextures[p]);
            glBindTexture(GL_TEXTURE_2D, atlasTextures[p]);
            SetFiltering();
        }
        glBindTexture(GL_TEXTURE_2D, atlasTextures[p]);
        // The whole page is uploaded, and only when its revision differs from the one recorded for
        // this texture, so an unchanged atlas costs just the bind.
        if (atlasRevisions[p] != atlas.Revision(page)) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.Width(), atlas.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         atlas.Pixels(page));
            atlasRevisions[p] = atlas.Revision(page);
        }
        return atlasTextures[p];
    }
    // Sprite indices start at 1, so index 1 lives in slot 0.
    const size_t i = static_cast<size_t>(texture - 1);
    if (i >= spriteTextures.size())
        spriteTextures.resize(i + 1, 0);
    if (!spriteTextures[i]) {
        // Asking for the texture is what decodes the image. It is uploaded once and not refreshed;
        // an index UiSprites does not know falls back to texture 0 and leaves its slot empty.
        const SpriteTexture* t = UiSprites::Get().Texture(texture);
        if (!t)
            return TextureFor(0);
        glGenTextures(1, &spriteTextures[i]);
        glBindTexture(GL_TEXTURE_2D, spriteTextures[i]);
        SetFiltering();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    }
    glBindTexture(GL_TEXTURE_2D, spriteTextures[i]);
    return spriteTextures[i];
}

void UiRenderer::Draw(const UiMesh& mesh, int width, int height)
{
    // Reset before the early return, so a frame with nothing to draw reports 0.
    drawCalls = 0;
    if (!program || mesh.vertices.empty() || width <= 0 || height <= 0)
        return;
    glUseProgram(program);
    glUniform2f(screenLocation, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(UiVertex)),
                 mesh.vertices.data(), GL_STREAM_DRAW);
    const uint32_t quads = mesh.QuadCount();
    // The indices depend only on a quad's number, so they stay valid from frame to frame and are
    // rebuilt only to grow. Doubling keeps that rare: 600 quads on first use go 256, 512, 1024.
    if (quads > indexQuads) {
        // Two triangles a quad, over its corners in order.
        uint32_t n = indexQuads ? indexQuads : 256;
        while (n < quads)
            n *= 2;
        std::vector<uint32_t> indices(static_cast<size_t>(n) * 6);
        for (uint32_t q = 0; q < n; ++q) {
            // Quad 2 starts at vertex 8 and gives 8, 9, 10 and 8, 10, 11.
            const uint32_t v = q * 4;
            uint32_t* out = &indices[static_cast<size_t>(q) * 6];
            out[0] = v;
            out[1] = v + 1;
            out[2] = v + 2;
            out[3] = v;
            out[4] = v + 2;
            out[5] = v + 3;
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        indexQuads = n;
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    // An unmirrored quad's corners run clockwise on screen, which GL by default takes for a back
    // face, so culling would drop it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that coverage adds up: 0.5 over an opaque 1.0 gives 0.5 +
    // 0.5 = 1.0, where the colour factors would leave 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const UiBatch& b : mesh.batches) {
        TextureFor(b.texture);
        // The last argument is an offset in bytes into the index buffer: a batch from quad 2
        // starts at 2 * 6 * 4 = 48.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
        ++drawCalls;
    }
    glBindVertexArray(0);
}

} // namespace engine
