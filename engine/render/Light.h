#pragma once
// The directional light of the scene (the sun): it shines along its object's
// forward (+Z). The first enabled one in the world lights the frame; without
// one, RenderSettings' default sun does.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light : public Component {
    ENGINE_OBJECT(Light)
public:
    Light() = default;

    Color color{1.0f, 0.945f, 0.863f}; // warm white
    float intensity = 0.85f;
    bool shadows = true;
    float shadowStrength = 0.75f; // 1: shadowed ground gets ambient light only
};

} // namespace engine
