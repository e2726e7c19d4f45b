#pragma once
// Models read from glTF 2.0 files (.gltf with its buffers, or .glb). Each
// primitive of each mesh joins the mesh library as "<file>#<mesh>/<primitive>"
// (e.g. "models/Cart.glb#0/0") and, for a named mesh, by its name as well
// ("models/Cart.glb#Wheels", a later primitive "...#Wheels/1"), carrying the
// file's material as its default (used where a mesh renderer's slot has
// none). Colours are read as glTF holds them, linear, and kept as shown. The file's nodes become a
// template: a root object named after the file, with the nodes under it, so
// scene files place models like any template: {"template": "models/Cart.glb"}.
//
// glTF's axes are right-handed; positions, rotations and normals are
// mirrored along Z into the world's left-handed ones, and triangles turned
// to keep facing outwards. Only triangle lists are drawn; material colours,
// emission, blending and the base colour's texture (an image beside the file
// or inside it, decoded with stb_image) are read.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Material;
class Texture2D;

struct ModelNode {
    std::string name;
    int parent = -1; // index into the nodes; a parent comes first
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
    std::vector<std::string> meshes; // library names, one a primitive
};

class Model {
public:
    // The model at `path` (inside the content folder), read once and kept for
    // the run. Null, with `error` naming the file and what is wrong, for a
    // file that cannot be read.
    static const Model* Load(std::string_view path, std::string& error);
    // Reads a model from a file anywhere; `name` prefixes its mesh names.
    static std::unique_ptr<Model> Read(const std::string& file, const std::string& name, std::string& error);
    ~Model();

    const std::string& Name() const { return name; }
    const std::vector<ModelNode>& Nodes() const { return nodes; }
    // A template document of the nodes (docs/scene-format.md), with a root
    // object named `rootName`.
    std::string TemplateText(const std::string& rootName) const;

private:
    std::string name;
    std::vector<ModelNode> nodes;
    std::vector<std::unique_ptr<Material>> materials; // the meshes' defaults
    std::vector<std::unique_ptr<Texture2D>> textures; // their images, one a file image
};

} // namespace engine
