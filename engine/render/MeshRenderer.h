#pragma once
// Draws a mesh, named as the mesh library names it, with one material per
// sub-mesh slot.

#include <string>

#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
    ENGINE_OBJECT(MeshRenderer)
public:
    MeshRenderer() = default;

    std::string mesh; // e.g. "Gem"; empty draws nothing
};

} // namespace engine
