#pragma once
// A UI image: a sprite drawn in a colour. Data only until the UI toolkit draws it.

#include <string>

#include "engine/core/Component.h"

namespace engine {

class Image : public Component {
    ENGINE_OBJECT(Image)
public:
    Color color = Color::White(); // multiplies the sprite's own colours
    std::string sprite;           // name of the sprite shown; empty shows a plain rectangle
};

} // namespace engine
