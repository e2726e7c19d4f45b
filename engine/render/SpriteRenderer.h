#pragma once
// A sprite in the world, drawn in a colour: a quad facing the camera, or with
// `flat` a floor marking lying in the object's x-z plane, facing its up, lit
// and shadowed like the ground under it. Data only until the renderer draws it.

#include <string>

#include "engine/core/Component.h"

namespace engine {

class SpriteRenderer : public Component {
    ENGINE_OBJECT(SpriteRenderer)
public:
    Color color = Color::White(); // multiplies the sprite's own colours
    std::string sprite;           // name of the sprite drawn; empty draws nothing
    bool flat = false;            // lies in the object's x-z plane instead of facing the camera
};

} // namespace engine
