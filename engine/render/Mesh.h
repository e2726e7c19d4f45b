#pragma once
// Triangle meshes as the renderer draws them, and the library of meshes that
// MeshRenderer::mesh names. The library holds the generated shapes ("Box",
// "Sphere", "Cylinder", "Cone", "Crystal", "Plane", "Quad") from the start;
// model files add theirs as "<file>#<mesh>" (see Model.h).
//
// Winding: seen from outside, a triangle's corners go clockwise in the
// world's left-handed axes, so cross(b - a, c - a) points out of the surface.
// Generated shapes are flat-shaded unless said otherwise: each face has its
// own corners and the face's normal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Material;

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

class Mesh {
public:
    Mesh() = default;
    Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);

    const std::string& Name() const { return name; }
    const std::vector<MeshVertex>& Vertices() const { return vertices; }
    const std::vector<uint32_t>& Indices() const { return indices; }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Local bounds.
    Vec3 BoundsMin() const { return boundsMin; }
    Vec3 BoundsMax() const { return boundsMax; }
    Vec3 BoundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
    float BoundsRadius() const { return (boundsMax - boundsMin).Length() * 0.5f; }
    // Every triangle's corners carry its face's normal: the mesh can be drawn
    // from its positions alone, each corner shared by all its faces.
    bool Flat() const { return flat; }
    // What the mesh is drawn with where a renderer's slot has no material
    // (a model file's own material); null: plain white.
    const Material* DefaultMaterial() const { return defaultMaterial; }
    void SetDefaultMaterial(const Material* material) { defaultMaterial = material; }

    // Differs for every mesh ever made, so a drawer can tell that the mesh at
    // an address was replaced and upload it again.
    uint64_t Version() const { return version; }

private:
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    Vec3 boundsMin, boundsMax;
    uint64_t version = 0;
    bool flat = false;
    const Material* defaultMaterial = nullptr;
};

namespace MeshShapes {
// A unit cube centred on the origin.
Mesh Box();
// Radius 0.5, smooth-shaded.
Mesh Sphere(int segments = 16, int rings = 10);
// Radius 0.5, height 1, standing on the origin.
Mesh Cylinder(int sides = 12);
Mesh Cone(int sides = 12);
// A faceted crystal: a prism of `sides` sides in three bands that widen then
// narrow, with a pointed cap; radius about 0.36, height 1.35, standing on the
// origin. With 6 sides it has 48 triangles.
Mesh Crystal(int sides = 6);
// A 1x1 square in the XZ plane facing up.
Mesh Plane();
// A 1x1 square in the XY plane facing -Z (towards a camera looking along +Z).
Mesh Quad();
} // namespace MeshShapes

namespace MeshLibrary {
// The mesh of that name, or null. Generated shapes are always there.
const Mesh* Find(std::string_view name);
// Adds or replaces a mesh; the returned pointer stays valid for the run
// (a replaced mesh keeps its address).
const Mesh* Add(Mesh mesh);
} // namespace MeshLibrary

} // namespace engine
