#pragma once
// Draws the UI's mesh with GL into the frame that is bound: batched
// textured quads in one small shader (the same source for GL 3.3 core and
// GLES 3.0), the UI atlas and the file sprites as its textures. Made for one
// graphics context and used only while it is current.

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class GraphicsContext;
class UiMesh;

class UiRenderer {
public:
    explicit UiRenderer(GraphicsContext& context);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;

    // False when the shader could not be built (the reason was logged).
    bool Ready() const { return program != 0; }
    // Draws `mesh` over a frame of `width` x `height` pixels.
    void Draw(const UiMesh& mesh, int width, int height);
    int DrawCallsLastFrame() const { return drawCalls; }

private:
    unsigned TextureFor(int texture);

    unsigned program = 0;
    int screenLocation = -1;
    unsigned vao = 0, vbo = 0, ebo = 0;
    uint32_t indexQuads = 0; // quads the index buffer covers
    std::vector<unsigned> atlasTextures;  // by atlas page
    std::vector<uint64_t> atlasRevisions; // the page revision each holds
    std::vector<unsigned> spriteTextures; // by file sprite index - 1
    int drawCalls = 0;
};

} // namespace engine
