#pragma once
// Offscreen pictures of a world's UI for tests, compared with reference
// images kept beside the tests (tests/<dir>/<name>.png). A failing
// comparison writes the picture it got into ui-test-output/ under the
// working directory and says where. MINER_UPDATE_REFERENCES=1 writes the
// references instead. (GL and pixel types stay out of this header.)

#include <string>

namespace engine {
class World;
}

struct UiPictureResult {
    bool drawn = false;  // false: no offscreen GL on this machine (the test skips)
    std::string failure; // empty when the picture matches
};

// Draws one frame of `world` (its 3D pass, then its UI) at `width` x
// `height` and compares it with `referenceDir`/`name`.png. A pixel is off
// when a channel differs by more than `tolerance`; up to `allowedShare` of
// the pixels may be off. `gles` draws through OpenGL ES 3.0 instead of GL 3.3 core.
UiPictureResult CompareUiPicture(engine::World& world, int width, int height, const std::string& referenceDir,
                                 const std::string& name, int tolerance = 24, double allowedShare = 0.01,
                                 bool gles = false);
