#pragma once
// A texture read from an image file under assets/, or held in memory (the
// images a model file carries).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class Texture2D : public Texture {
    ENGINE_OBJECT(Texture2D)
public:
    Texture2D() = default;

    std::string image; // image file, relative to assets/; read when the texture is first drawn
    // Pixels in memory, RGBA8 with the top row first; drawn instead of `image` when there are any.
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

} // namespace engine
