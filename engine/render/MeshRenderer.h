#pragma once
// Draws a mesh, named as the mesh library names it, with one material per
// sub-mesh slot. A mesh of a model file ("models/Miner.gltf#Head", see
// Model.h) is read from its file when the renderer's fields are read.

#include <string>

#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
    ENGINE_OBJECT(MeshRenderer)
public:
    MeshRenderer() = default;

    std::string mesh; // e.g. "Gem"; empty draws nothing

    void OnAfterDeserialize() override;
    // A template's renderer reads its model when the template is loaded.
    void OnPreload() override;

private:
    // Reads the model file `mesh` names, unless its meshes are known; false
    // with `error` set when the file cannot be read.
    bool LoadModel(std::string& error) const;
};

} // namespace engine
