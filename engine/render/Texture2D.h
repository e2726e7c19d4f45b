#pragma once
// A texture read from an image file under assets/.

#include <string>

#include "engine/render/Texture.h"

namespace engine {

class Texture2D : public Texture {
    ENGINE_OBJECT(Texture2D)
public:
    Texture2D() = default;

    std::string image; // image file, relative to assets/; read when the texture is first drawn
};

} // namespace engine
