/*
 * Builds low-poly meshes as loose triangle lists and writes a tree of them as glTF. Box and Lathe
 * gather raw triangles and pass them through Solid, which settles the winding; Cylinder, Cone and
 * Crystal are Lathe outlines, and Ribbon turns its own triangles upwards. Scaled, Rotated and
 * Moved return a changed copy, so calls can be nested. WriteGltf walks the nodes depth first, its
 * lambdas sharing one byte buffer and one set of JSON arrays whose entries refer to each other by
 * index.
 */
#include "ModelBuilder.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

namespace models {

using nlohmann::ordered_json;

namespace {

constexpr float PI = 3.14159265358979f;

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add3(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Mul(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalised(V3 a)
{
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? Mul(a, 1.0f / l) : V3{0, 1, 0};
}

// A convex solid from its outline: every triangle is turned to face away
// from the solid's centre, so the winding is right whatever order the
// corners were listed in.
Shape Solid(std::vector<std::array<V3, 3>> triangles)
{
    // The mean of all listed corners, a shared one counted once per triangle. It need not be the
    // exact middle: for a convex solid it lies inside, which is all the test below needs.
    V3 centre;
    size_t n = 0;
    for (const auto& t : triangles)
        for (const V3& c : t) {
            centre = Add3(centre, c);
            ++n;
        }
    centre = Mul(centre, 1.0f / static_cast<float>(n));
    Shape s;
    for (auto t : triangles) {
        const V3 normal = Cross(Sub(t[1], t[0]), Sub(t[2], t[0]));
        // The normal is as long as twice the triangle's area, so this drops areas below about
        // 5e-7. Lathe relies on it where two neighbouring rings are both points.
        if (Dot(normal, normal) < 1e-12f)
            continue; // degenerate
        const V3 mid = Mul(Add3(Add3(t[0], t[1]), t[2]), 1.0f / 3.0f);
        if (Dot(normal, Sub(mid, centre)) < 0)
            std::swap(t[1], t[2]);
        s.corners.insert(s.corners.end(), t.begin(), t.end());
    }
    return s;
}

// Splits along the diagonal from a to c, so the corners must follow the edge round; either
// direction will do, since Solid turns each triangle later.
void Quad(std::vector<std::array<V3, 3>>& out, V3 a, V3 b, V3 c, V3 d)
{
    out.push_back({a, b, c});
    out.push_back({a, c, d});
}

// Three bytes become four characters of six bits each, and a remainder is filled up with zero bits
// and '='. The single byte 77 gives indices 19 and 16, so "TQ=="; 77 and 97 give "TWE=".
std::string Base64(const std::vector<uint8_t>& data)
{
    static const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        for (int s : {18, 12, 6, 0})
            out += ALPHABET[(v >> s) & 63];
    }
    if (i + 1 == data.size()) {
        const uint32_t v = data[i] << 16;
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        const uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// The zero padding comes after the data, so the next block starts at a multiple of four, as glTF
// needs for floats.
void Append(std::vector<uint8_t>& buffer, const void* data, size_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(data);
    buffer.insert(buffer.end(), p, p + bytes);
    while (buffer.size() % 4 != 0)
        buffer.push_back(0);
}

} // namespace

// Skips the first character and reads six hex digits; alpha is 1. "#FF8000" gives 255, 128 and 0,
// which become about 1, 0.216 and 0.
Colour Colour::Hex(const char* hex)
{
    unsigned v = 0;
    std::sscanf(hex + 1, "%06x", &v);
    auto lin = [](unsigned c) {
        // glTF colours are linear; the art's colours are sRGB.
        const float s = static_cast<float>(c) / 255.0f;
        return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return {lin((v >> 16) & 255), lin((v >> 8) & 255), lin(v & 255), 1};
}

void Shape::Add(const Shape& other) { corners.insert(corners.end(), other.corners.begin(), other.corners.end()); }

Shape Box(V3 size)
{
    const V3 h = Mul(size, 0.5f);
    V3 c[8];
    // The bits of i choose the signs: corner 5 (binary 101) is +x, -y, +z. Neighbouring corners in
    // each quad below differ in one bit, which keeps the quad going round its face.
    for (int i = 0; i < 8; ++i)
        c[i] = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    std::vector<std::array<V3, 3>> t;
    Quad(t, c[0], c[1], c[3], c[2]); // -z
    Quad(t, c[4], c[5], c[7], c[6]); // +z
    Quad(t, c[0], c[1], c[5], c[4]); // -y
    Quad(t, c[2], c[3], c[7], c[6]); // +y
    Quad(t, c[0], c[2], c[6], c[4]); // -x
    Quad(t, c[1], c[3], c[7], c[5]); // +x
    return Solid(std::move(t));
}

// A band gives two triangles per side, or one where it meets a point, and a cap gives one per
// side. A six-sided cylinder has 12 + 6 + 6 = 24 triangles, a six-sided cone 6 + 6 = 12. Solid
// does the winding, so the outline has to be convex.
Shape Lathe(const std::vector<std::pair<float, float>>& rings, int sides, float turn)
{
    std::vector<std::array<V3, 3>> tris;
    auto at = [&](size_t ring, int k) {
        const float a = turn + 2 * PI * static_cast<float>(k) / static_cast<float>(sides);
        return V3{rings[ring].first * std::cos(a), rings[ring].second, rings[ring].first * std::sin(a)};
    };
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int k = 0; k < sides; ++k) {
            const V3 a = at(r, k), b = at(r, k + 1), c = at(r + 1, k + 1), d = at(r + 1, k);
            // At radius 0 all corners of a ring coincide, so one half of a quad would have no
            // area. The second case closes to a point at c, the last opens from a point at a.
            if (rings[r].first > 0 && rings[r + 1].first > 0)
                Quad(tris, a, b, c, d);
            else if (rings[r].first > 0)
                tris.push_back({a, b, c});
            else
                tris.push_back({a, c, d});
        }
    // Flat caps where the outline ends in a ring rather than a point.
    for (size_t r : {size_t{0}, rings.size() - 1}) {
        if (rings[r].first <= 0)
            continue;
        const V3 centre{0, rings[r].second, 0};
        for (int k = 0; k < sides; ++k)
            tris.push_back({centre, at(r, k), at(r, k + 1)});
    }
    return Solid(std::move(tris));
}

Shape Ribbon(const std::vector<V3>& path, float width, float height)
{
    Shape s;
    const size_t n = path.size();
    if (n < 3)
        return s;
    std::vector<V3> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs from its previous to its next neighbour, wrapping at the
        // ends. Towards +Z with width 2, side is (1, 0, 0), so the edges lie at x - 1 and x + 1.
        // If both neighbours coincide, Normalised returns +Y, side is zero and the strip narrows
        // to the point.
        const V3 a = path[(i + n - 1) % n], b = path[(i + 1) % n];
        const V3 along = Normalised({b.x - a.x, 0, b.z - a.z});
        const V3 side{along.z * width * 0.5f, 0, -along.x * width * 0.5f};
        left[i] = {path[i].x - side.x, height, path[i].z - side.z};
        right[i] = {path[i].x + side.x, height, path[i].z + side.z};
    }
    // Each quad as two triangles turned to face up (+Y).
    auto up = [&](V3 a, V3 b, V3 c) {
        if (Cross(Sub(b, a), Sub(c, a)).y < 0)
            std::swap(b, c);
        s.corners.insert(s.corners.end(), {a, b, c});
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        up(left[i], right[i], right[j]);
        up(left[i], right[j], left[j]);
    }
    return s;
}

Shape Cylinder(float radius, float height, int sides) { return Lathe({{radius, 0}, {radius, height}}, sides); }
Shape Cone(float radius, float height, int sides) { return Lathe({{radius, 0}, {0, height}}, sides); }
// For radius 1 and height 4 the rings are 0.7 at 0, 1 at 1, 0.9 at 2.88 and a point at 4. The turn
// is half of one side's angle, so a four-sided crystal has its faces, not its edges, towards X and
// Z.
Shape Crystal(float radius, float height, int sides)
{
    return Lathe({{radius * 0.7f, 0}, {radius, height * 0.25f}, {radius * 0.9f, height * 0.72f}, {0, height}}, sides,
                 PI / static_cast<float>(sides));
}

Shape Scaled(Shape s, V3 k)
{
    for (V3& c : s.corners)
        c = {c.x * k.x, c.y * k.y, c.z * k.z};
    return s;
}

// Turns about the fixed axes through the origin, so a shape moved beforehand swings round it. A Y
// angle of 90 takes (0, 0, 1) to (1, 0, 0).
Shape Rotated(Shape s, V3 d)
{
    const float ax = d.x * PI / 180, ay = d.y * PI / 180, az = d.z * PI / 180;
    for (V3& c : s.corners) {
        V3 p = c;
        p = {p.x, p.y * std::cos(ax) - p.z * std::sin(ax), p.y * std::sin(ax) + p.z * std::cos(ax)};
        p = {p.x * std::cos(ay) + p.z * std::sin(ay), p.y, -p.x * std::sin(ay) + p.z * std::cos(ay)};
        p = {p.x * std::cos(az) - p.y * std::sin(az), p.x * std::sin(az) + p.y * std::cos(az), p.z};
        c = p;
    }
    return s;
}

Shape Moved(Shape s, V3 o)
{
    for (V3& c : s.corners)
        c = Add3(c, o);
    return s;
}

bool WriteGltf(const Model& model, const std::string& folder, const std::string& file, bool embed,
               std::string& error)
{
    ordered_json doc;
    doc["asset"] = {{"version", "2.0"}, {"generator", "modelgen (tools/)"}};
    doc["scene"] = 0;
    ordered_json nodes = ordered_json::array(), meshes = ordered_json::array(), materials = ordered_json::array(),
                 accessors = ordered_json::array(), views = ordered_json::array();
    std::vector<uint8_t> buffer;
    std::map<std::string, int> materialIndex;

    // Returns a material's index, adding one only for a new key. Keys that print alike to four
    // decimals share a material, which carries the name of the first node that asked for it.
    auto material = [&](const Node& n) {
        char key[128];
        std::snprintf(key, sizeof key, "%.4f %.4f %.4f %.4f %.4f %.4f", n.colour.r, n.colour.g, n.colour.b,
                      n.emission.r, n.emission.g, n.emission.b);
        auto it = materialIndex.find(key);
        if (it != materialIndex.end())
            return it->second;
        ordered_json m;
        m["name"] = n.name;
        m["pbrMetallicRoughness"] = {{"baseColorFactor", {n.colour.r, n.colour.g, n.colour.b, n.colour.a}},
                                     {"metallicFactor", 0.0},
                                     {"roughnessFactor", 0.8}};
        if (n.emission.r > 0 || n.emission.g > 0 || n.emission.b > 0)
            m["emissiveFactor"] = {n.emission.r, n.emission.g, n.emission.b};
        materials.push_back(m);
        const int index = static_cast<int>(materials.size()) - 1;
        materialIndex[key] = index;
        return index;
    };

    std::function<int(const Node&)> add = [&](const Node& n) -> int {
        ordered_json node;
        node["name"] = n.name;
        if (n.translation.x != 0 || n.translation.y != 0 || n.translation.z != 0)
            node["translation"] = {n.translation.x, n.translation.y, n.translation.z};
        if (!n.shape.corners.empty()) {
            std::vector<float> positions, normals;
            V3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            const auto& c = n.shape.corners;
            // The triangle's normal is repeated at its three corners, which gives the flat
            // shading. One or two corners left over at the end are ignored.
            for (size_t i = 0; i + 2 < c.size(); i += 3) {
                const V3 normal = Normalised(Cross(Sub(c[i + 1], c[i]), Sub(c[i + 2], c[i])));
                for (size_t k = 0; k < 3; ++k) {
                    const V3 p = c[i + k];
                    positions.insert(positions.end(), {p.x, p.y, p.z});
                    normals.insert(normals.end(), {normal.x, normal.y, normal.z});
                    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
                }
            }
            const size_t count = positions.size() / 3;
            std::vector<uint16_t> indices(count);
            for (size_t i = 0; i < count; ++i)
                indices[i] = static_cast<uint16_t>(i);
            auto view = [&](const void* data, size_t bytes, int target) {
                // The offset is read before Append, and byteLength leaves the padding out. In an
                // empty buffer one triangle puts 36 bytes of positions at 0, 36 of normals at 36
                // and 6 of indices at 72, then pads to 80.
                const size_t offset = buffer.size();
                Append(buffer, data, bytes);
                views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}, {"target", target}});
                return static_cast<int>(views.size()) - 1;
            };
            const int pv = view(positions.data(), positions.size() * 4, 34962);
            const int nv = view(normals.data(), normals.size() * 4, 34962);
            const int iv = view(indices.data(), indices.size() * 2, 34963);
            accessors.push_back({{"bufferView", pv}, {"componentType", 5126}, {"count", count}, {"type", "VEC3"},
                                 {"min", {lo.x, lo.y, lo.z}}, {"max", {hi.x, hi.y, hi.z}}});
            accessors.push_back({{"bufferView", nv}, {"componentType", 5126}, {"count", count}, {"type", "VEC3"}});
            accessors.push_back({{"bufferView", iv}, {"componentType", 5123}, {"count", count}, {"type", "SCALAR"}});
            // The index of the first of the three accessors just pushed, so positions, normals and
            // indices have to stay in this order.
            const int a = static_cast<int>(accessors.size()) - 3;
            meshes.push_back({{"name", n.name},
                              {"primitives",
                               {{{"attributes", {{"POSITION", a}, {"NORMAL", a + 1}}},
                                 {"indices", a + 2},
                                 {"material", material(n)},
                                 {"mode", 4}}}}});
            node["mesh"] = static_cast<int>(meshes.size()) - 1;
        }
        // The node goes in before its children: a first root with two leaves is 0 and they are 1
        // and 2. The recursion can move the array's storage, so the children are set through the
        // index, not a kept reference.
        nodes.push_back(node);
        const int index = static_cast<int>(nodes.size()) - 1;
        ordered_json children = ordered_json::array();
        for (const Node& child : n.children)
            children.push_back(add(child));
        if (!children.empty())
            nodes[static_cast<size_t>(index)]["children"] = children;
        return index;
    };

    ordered_json roots = ordered_json::array();
    for (const Node& r : model.roots)
        roots.push_back(add(r));
    doc["scenes"] = {{{"name", model.name}, {"nodes", roots}}};
    doc["nodes"] = nodes;
    doc["meshes"] = meshes;
    doc["materials"] = materials;
    doc["accessors"] = accessors;
    doc["bufferViews"] = views;
    ordered_json buf = {{"byteLength", buffer.size()}};
    const std::filesystem::path dir(folder);
    std::error_code ec;
    // The error code is not read: if the folder cannot be made, opening a file in it fails below
    // and that is reported.
    std::filesystem::create_directories(dir, ec);
    if (embed) {
        buf["uri"] = "data:application/octet-stream;base64," + Base64(buffer);
    } else {
        // Only the file name, since glTF resolves it relative to the .gltf. The .bin is written
        // first, so if it fails the .gltf is not touched.
        buf["uri"] = file + ".bin";
        std::ofstream bin(dir / (file + ".bin"), std::ios::binary | std::ios::trunc);
        bin.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        if (!bin.flush()) {
            error = (dir / (file + ".bin")).string() + ": cannot be written";
            return false;
        }
    }
    doc["buffers"] = {buf};
    std::ofstream out(dir / (file + ".gltf"), std::ios::binary | std::ios::trunc);
    out << doc.dump(1) << "\n";
    if (!out.flush()) {
        error = (dir / (file + ".gltf")).string() + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace models
