/*
 * Builds indexed triangle meshes and keeps them in a process-wide table by name. The Mesh
 * constructor derives the flat flag, bounds and version from the vertex and index lists it takes
 * over. Most shapes go through FlatBuilder, which turns each face away from a given inner point
 * and then merges equal corners; the sphere writes its shared vertices itself. The table fills
 * itself with the shapes on first use, and one mutex guards lookups and additions.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <atomic>
#include <mutex>

namespace engine {

Mesh::Mesh(std::string name_, std::vector<MeshVertex> vertices_, std::vector<uint32_t> indices_)
    : name(std::move(name_)), vertices(std::move(vertices_)), indices(std::move(indices_))
{
    // Counting starts at 1, so 0 stays the mark of a default-constructed mesh. The counter is
    // atomic because meshes may be built on several threads. Moving a mesh carries its number
    // along, which is how a replaced library entry comes to show a new version.
    static std::atomic<uint64_t> nextVersion{1};
    version = nextVersion++;
    // Without vertices there is no first position to start the bounds from, so the mesh keeps its
    // version and stays not flat.
    if (vertices.empty())
        return;
    flat = !indices.empty();
    // Indices are used here without a range check: the caller must pass only values below the
    // vertex count. One corner whose normal is more than about 2.5 degrees off its face (cosine
    // below 0.999) ends the search.
    for (size_t i = 0; flat && i + 2 < indices.size(); i += 3) {
        const MeshVertex& a = vertices[indices[i]];
        const MeshVertex& b = vertices[indices[i + 1]];
        const MeshVertex& c = vertices[indices[i + 2]];
        const Vec3 face = Vec3::Cross(b.position - a.position, c.position - a.position).Normalized();
        for (const MeshVertex* v : {&a, &b, &c})
            if (Vec3::Dot(v->normal, face) < 0.999f)
                flat = false;
    }
    // The box starts at a real vertex rather than at zero, so a mesh far from the origin does not
    // get bounds that stretch to it.
    boundsMin = boundsMax = vertices[0].position;
    for (const MeshVertex& v : vertices)
        for (int i = 0; i < 3; ++i) {
            boundsMin[i] = std::min(boundsMin[i], v.position[i]);
            boundsMax[i] = std::max(boundsMax[i], v.position[i]);
        }
}

namespace MeshShapes {

namespace {

// Collects flat-shaded triangles, each turned so its normal points away from `inside`.
struct FlatBuilder {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    void Tri(Vec3 a, Vec3 b, Vec3 c, Vec3 inside, Vec2 ua = {}, Vec2 ub = {}, Vec2 uc = {})
    {
        Vec3 n = Vec3::Cross(b - a, c - a).Normalized();
        // The vector from `inside` to the triangle's centroid stands for outward. Swapping b and c
        // reverses the winding, so n must be negated with it, and the texture coordinates must
        // move with their corners.
        if (Vec3::Dot(n, (a + b + c) / 3.0f - inside) < 0) {
            std::swap(b, c);
            std::swap(ub, uc);
            n = -n;
        }
        for (auto [p, uv] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}}) {
            indices.push_back(static_cast<uint32_t>(vertices.size()));
            vertices.push_back({p, n, uv});
        }
    }
    // A planar four-cornered face with one normal for both its triangles, so
    // their shared corners become one vertex.
    void QuadFace(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside)
    {
        // The diagonals give the normal from all four corners, which must be passed in order
        // around the edge. For the unit square (0,0), (1,0), (1,1), (0,1) they are (1,1) and
        // (-1,1), whose cross product is 2 along the third axis.
        Vec3 n = Vec3::Cross(c - a, d - b).Normalized();
        if (Vec3::Dot(n, (a + b + c + d) / 4.0f - inside) < 0)
            n = -n;
        const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const Vec3 p[4] = {a, b, c, d};
        // Corners in the order that makes cross(b - a, c - a) point along n.
        const bool flip = Vec3::Dot(Vec3::Cross(b - a, c - a), n) < 0;
        // Both orders split the face along the diagonal 0-2; the flipped one swaps the last two
        // corners of each triangle. Positions and coordinates stay paired because both are picked
        // by k.
        const int keep[6] = {0, 1, 2, 0, 2, 3}, flipped[6] = {0, 2, 1, 0, 3, 2};
        for (int i = 0; i < 6; ++i) {
            const int k = flip ? flipped[i] : keep[i];
            indices.push_back(static_cast<uint32_t>(vertices.size()));
            vertices.push_back({p[k], n, uv[k]});
        }
    }
    // Corners that are the same in every respect are kept once: fewer
    // vertices to transform for the same triangles.
    Mesh Build(std::string name)
    {
        // The key compares floats exactly, so only corners computed identically merge. A box goes
        // in with 6 faces of 6 corners, 36 in all, and comes out with 24 vertices: the faces'
        // differing normals keep them apart. The indices are rewritten in place and then moved
        // out, so a builder can be built from once.
        std::map<std::array<float, 8>, uint32_t> seen;
        std::vector<MeshVertex> unique;
        for (uint32_t& index : indices) {
            const MeshVertex& v = vertices[index];
            const std::array<float, 8> key{v.position.x, v.position.y, v.position.z, v.normal.x,
                                           v.normal.y,   v.normal.z,   v.uv.x,       v.uv.y};
            auto [it, added] = seen.try_emplace(key, static_cast<uint32_t>(unique.size()));
            if (added)
                unique.push_back(v);
            index = it->second;
        }
        return Mesh(std::move(name), std::move(unique), std::move(indices));
    }
};

// Corner i of n around the circle; corner n is corner 0 exactly, so a ring
// closes without a crack.
Vec3 OnCircle(int i, int n, float r, float y)
{
    i %= n;
    const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
    return {std::cos(a) * r, y, std::sin(a) * r};
}

} // namespace

Mesh Box()
{
    FlatBuilder b;
    const float h = 0.5f;
    const Vec3 c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                       {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    // Each row goes around its face's edge, as QuadFace needs. The direction of travel does not
    // matter, since the cube's centre decides which side is out.
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    for (const auto& f : faces)
        b.QuadFace(c[f[0]], c[f[1]], c[f[2]], c[f[3]], Vec3::Zero());
    return b.Build("Box");
}

Mesh Sphere(int segments, int rings)
{
    // Fewer than 3 segments or 2 rings would enclose no volume, so smaller arguments are raised.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    for (int r = 0; r <= rings; ++r) {
        const float phi = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        // One extra column closes the seam: it repeats the positions of column 0 through s %
        // segments but has u = 1 instead of 0. The defaults give 17 columns by 11 rows, 187
        // vertices.
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * Mathf::PI * static_cast<float>(s % segments) / static_cast<float>(segments);
            // The poles exactly: every triangle that meets there meets in one point.
            const float sinPhi = (r == 0 || r == rings) ? 0.0f : std::sin(phi);
            const float cosPhi = r == 0 ? 1.0f : (r == rings ? -1.0f : std::cos(phi));
            const Vec3 n{sinPhi * std::cos(theta), cosPhi, sinPhi * std::sin(theta)};
            v.push_back({n * 0.5f, n, {static_cast<float>(s) / segments, static_cast<float>(r) / rings}});
        }
    }
    const auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Outward-facing clockwise corners (left-handed): see the header.
            const uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            // In the top row a and b are the same point, and in the bottom row c and d are, so one
            // triangle of each pole quad would have no area and is left out. The defaults leave
            // 320 - 32 = 288 triangles.
            if (r != 0)
                idx.insert(idx.end(), {a, b, d});
            if (r != rings - 1)
                idx.insert(idx.end(), {b, c, d});
        }
    // Fix the winding against the outward normal, whatever the loop above chose.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vec3 p0 = v[idx[i]].position, p1 = v[idx[i + 1]].position, p2 = v[idx[i + 2]].position;
        // The sphere is centred on the origin, so the sum of the three corners points outward and
        // can stand in for the normal.
        if (Vec3::Dot(Vec3::Cross(p1 - p0, p2 - p0), p0 + p1 + p2) < 0)
            std::swap(idx[i + 1], idx[i + 2]);
    }
    return Mesh("Sphere", std::move(v), std::move(idx));
}

Mesh Cylinder(int sides)
{
    sides = std::max(3, sides);
    FlatBuilder b;
    // A point inside the solid at half height serves the sides and both caps, which then face away
    // from it without separate cases.
    const Vec3 mid{0, 0.5f, 0};
    for (int i = 0; i < sides; ++i) {
        const Vec3 lo0 = OnCircle(i, sides, 0.5f, 0), lo1 = OnCircle(i + 1, sides, 0.5f, 0);
        const Vec3 hi0 = OnCircle(i, sides, 0.5f, 1), hi1 = OnCircle(i + 1, sides, 0.5f, 1);
        b.QuadFace(lo0, lo1, hi1, hi0, mid);
        b.Tri({0, 0, 0}, lo0, lo1, mid);
        b.Tri({0, 1, 0}, hi0, hi1, mid);
    }
    return b.Build("Cylinder");
}

Mesh Cone(int sides)
{
    sides = std::max(3, sides);
    FlatBuilder b;
    const Vec3 mid{0, 0.3f, 0};
    for (int i = 0; i < sides; ++i) {
        const Vec3 lo0 = OnCircle(i, sides, 0.5f, 0), lo1 = OnCircle(i + 1, sides, 0.5f, 0);
        b.Tri(lo0, lo1, {0, 1, 0}, mid);
        b.Tri({0, 0, 0}, lo0, lo1, mid);
    }
    return b.Build("Cone");
}

Mesh Crystal(int sides)
{
    sides = std::max(3, sides);
    // Height and radius of the body's rings.
    const float profile[4][2] = {{0.0f, 0.30f}, {0.35f, 0.36f}, {0.70f, 0.34f}, {0.95f, 0.27f}};
    const Vec3 apex{0, 1.35f, 0};
    FlatBuilder b;
    for (int i = 0; i < sides; ++i)
        b.Tri({0, 0, 0}, OnCircle(i, sides, profile[0][1], 0), OnCircle(i + 1, sides, profile[0][1], 0), {0, 1, 0});
    for (int band = 0; band < 3; ++band) {
        // Each band is turned against the axis point at its own mid-height, so its slanted sides
        // face outward whether the band widens or narrows.
        const Vec3 inside{0, (profile[band][0] + profile[band + 1][0]) * 0.5f, 0};
        for (int i = 0; i < sides; ++i) {
            const Vec3 lo0 = OnCircle(i, sides, profile[band][1], profile[band][0]);
            const Vec3 lo1 = OnCircle(i + 1, sides, profile[band][1], profile[band][0]);
            const Vec3 hi0 = OnCircle(i, sides, profile[band + 1][1], profile[band + 1][0]);
            const Vec3 hi1 = OnCircle(i + 1, sides, profile[band + 1][1], profile[band + 1][0]);
            b.QuadFace(lo0, lo1, hi1, hi0, inside);
        }
    }
    for (int i = 0; i < sides; ++i)
        b.Tri(OnCircle(i, sides, profile[3][1], profile[3][0]), OnCircle(i + 1, sides, profile[3][1], profile[3][0]),
              apex, {0, 0.6f, 0});
    return b.Build("Crystal");
}

Mesh Plane()
{
    FlatBuilder b;
    // The inner point lies below the square, which makes the normal point up.
    b.QuadFace({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, -1, 0});
    return b.Build("Plane");
}

Mesh Quad()
{
    FlatBuilder b;
    // Here the inner point is on the +Z side, so the face looks towards -Z.
    b.QuadFace({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1});
    return b.Build("Quad");
}

} // namespace MeshShapes

namespace MeshLibrary {

namespace {
struct Library {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<Mesh>, std::less<>> meshes;
    Library()
    {
        for (Mesh m : {MeshShapes::Box(), MeshShapes::Sphere(), MeshShapes::Cylinder(), MeshShapes::Cone(),
                       MeshShapes::Crystal(), MeshShapes::Plane(), MeshShapes::Quad()}) {
            // The name is copied before the move, which would otherwise leave nothing to file the
            // mesh under.
            std::string name = m.Name();
            meshes[name] = std::make_unique<Mesh>(std::move(m));
        }
    }
};
Library& Get()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race for it. The mutex inside guards the map from then on.
    static Library lib;
    return lib;
}
} // namespace

const Mesh* Find(std::string_view name)
{
    Library& lib = Get();
    std::lock_guard lock(lib.mutex);
    auto it = lib.meshes.find(name);
    return it == lib.meshes.end() ? nullptr : it->second.get();
}

const Mesh* Add(Mesh mesh)
{
    Library& lib = Get();
    std::lock_guard lock(lib.mutex);
    std::string name = mesh.Name();
    // A new name gets an empty slot here. Meshes are held by pointer, so neither a growing map nor
    // a replacement changes an address handed out earlier; holders of it see the new contents.
    auto& slot = lib.meshes[name];
    if (slot) {
        *slot = std::move(mesh); // a new version: drawers upload it again
    } else {
        slot = std::make_unique<Mesh>(std::move(mesh));
    }
    return slot.get();
}

} // namespace MeshLibrary

} // namespace engine
