#pragma once
// Low-poly models made of primitives (boxes, cylinders, cones, faceted
// crystals), flat-shaded (every triangle has corners of its own and the
// face's normal), written as glTF 2.0: one mesh per node with one primitive
// and one material (a base colour, an optional emission), node names kept, so
// the engine can name each part and any 3D tool can open or replace a file.
//
// Axes as in glTF: +Y up, right-handed, triangles counter-clockwise seen from
// outside.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace models {

struct V3 {
    float x = 0, y = 0, z = 0;
};

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
    // "#RRGGBB"
    static Colour Hex(const char* hex);
};

// The triangles of one part, before they are placed.
struct Shape {
    std::vector<V3> corners; // three per triangle
    void Add(const Shape& other);
};

// Primitives, centred on the origin in X and Z; the round ones stand on y = 0.
Shape Box(V3 size);
Shape Cylinder(float radius, float height, int sides);
Shape Cone(float radius, float height, int sides);
// A prism with `sides` sides that widens, narrows and ends in a point.
Shape Crystal(float radius, float height, int sides);
// Rings of (radius, height) round the Y axis joined band by band, turned by
// `turn` radians; a radius of 0 is a point, an end ring gets a flat cap.
Shape Lathe(const std::vector<std::pair<float, float>>& rings, int sides, float turn = 0);
// A flat strip `width` wide along a closed path of points (x, z on y =
// `height`), facing up: the ground's track.
Shape Ribbon(const std::vector<V3>& path, float width, float height);

// Placement: scale, then rotate (degrees about X, then Y, then Z), then move.
Shape Scaled(Shape s, V3 scale);
Shape Rotated(Shape s, V3 degrees);
Shape Moved(Shape s, V3 offset);

struct Node {
    std::string name;
    Shape shape;                 // may be empty (a group or an anchor)
    Colour colour;
    Colour emission{0, 0, 0, 1};
    V3 translation;
    std::vector<Node> children;
};

struct Model {
    std::string name;
    std::vector<Node> roots;
};

// Writes `<folder>/<file>.gltf` and, unless `embed`, `<folder>/<file>.bin`
// (with `embed` the buffer is a base64 data URI). False with `error` set when
// a file cannot be written.
bool WriteGltf(const Model& model, const std::string& folder, const std::string& file, bool embed,
               std::string& error);

// The game's models, by file name (without extension). `track`: the points
// of the gameplay scene's closed track, sampled finely, in glTF's axes; the
// "Track" model is made only when it is given.
std::vector<std::pair<std::string, Model>> GameModels(const std::vector<V3>& track = {});

} // namespace models
