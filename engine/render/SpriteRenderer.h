#pragma once
// A sprite in the world, drawn in a colour. Data only until the renderer draws it.

#include <string>

#include "engine/core/Component.h"

namespace engine {

class SpriteRenderer : public Component {
    ENGINE_OBJECT(SpriteRenderer)
public:
    Color color = Color::White(); // multiplies the sprite's own colours
    std::string sprite;           // name of the sprite drawn; empty draws nothing
};

} // namespace engine
