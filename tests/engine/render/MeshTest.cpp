#include <gtest/gtest.h>

#include <array>
#include <map>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

struct ShapeCase {
    const char* name;
    int triangles; // 0: any
    bool closed;   // every edge shared by two triangles
    Vec3 facing;   // of an open shape; closed ones face away from their centre
};

class MeshShapeTest : public testing::TestWithParam<ShapeCase> {};

} // namespace

// Every shape must face outwards (the renderer culls back faces), with unit
// normals, and the closed ones must have no holes.
TEST_P(MeshShapeTest, FacesOutwardsWithUnitNormals)
{
    const ShapeCase c = GetParam();
    const Mesh* mesh = MeshLibrary::Find(c.name);
    ASSERT_NE(mesh, nullptr);
    if (c.triangles) {
        EXPECT_EQ(mesh->TriangleCount(), c.triangles);
    }
    const auto& v = mesh->Vertices();
    const auto& idx = mesh->Indices();
    ASSERT_EQ(idx.size() % 3, 0u);
    const Vec3 centre = mesh->BoundsCenter();
    std::map<std::pair<std::array<float, 3>, std::array<float, 3>>, int> edges;
    auto key = [](Vec3 p) { return std::array<float, 3>{p.x, p.y, p.z}; };
    for (size_t i = 0; i < idx.size(); i += 3) {
        const Vec3 a = v[idx[i]].position, b = v[idx[i + 1]].position, cc = v[idx[i + 2]].position;
        const Vec3 face = Vec3::Cross(b - a, cc - a);
        ASSERT_GT(face.Length(), 0.0f) << "degenerate triangle " << i / 3;
        const Vec3 out = c.closed ? (a + b + cc) / 3.0f - centre : c.facing;
        EXPECT_GT(Vec3::Dot(face, out), 0.0f) << c.name << " triangle " << i / 3;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v[idx[i + k]].normal.Length(), 1.0f, 1e-4f);
            EXPECT_GT(Vec3::Dot(v[idx[i + k]].normal, face), 0.0f);
            const Vec3 p = v[idx[i + k]].position, q = v[idx[i + (k + 1) % 3]].position;
            ++edges[{key(p), key(q)}];
        }
    }
    if (c.closed) {
        for (const auto& [edge, count] : edges) {
            // Each directed edge once, and its reverse once.
            EXPECT_EQ(count, 1);
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MeshShapeTest,
                         testing::Values(ShapeCase{"Box", 12, true}, ShapeCase{"Sphere", 0, true},
                                         ShapeCase{"Cylinder", 48, true}, ShapeCase{"Cone", 24, true},
                                         ShapeCase{"Crystal", 48, true}, ShapeCase{"Plane", 2, false, {0, 1, 0}},
                                         ShapeCase{"Quad", 2, false, {0, 0, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshLibrary, AddsAndReplacesMeshesKeepingTheirAddress)
{
    EXPECT_EQ(MeshLibrary::Find("NoSuchMesh"), nullptr);
    const Mesh* first = MeshLibrary::Add(Mesh("Test/Tri", {{{0, 0, 0}}, {{0, 1, 0}}, {{1, 0, 0}}}, {0, 1, 2}));
    const uint64_t version = first->Version();
    EXPECT_EQ(MeshLibrary::Find("Test/Tri"), first);
    EXPECT_EQ(first->BoundsMax(), Vec3(1, 1, 0));
    const Mesh* second = MeshLibrary::Add(Mesh("Test/Tri", {{{0, 0, 0}}, {{0, 2, 0}}, {{2, 0, 0}}}, {0, 1, 2}));
    EXPECT_EQ(second, first);
    EXPECT_NE(second->Version(), version); // drawers upload it again
    EXPECT_EQ(second->BoundsMax(), Vec3(2, 2, 0));
}

TEST(MeshShapes, CrystalSharesTheCornersOfItsFlatFaces)
{
    // 6 sides: a 7-corner bottom fan, 3 bands of 6 four-cornered faces, 6 three-cornered cap faces.
    EXPECT_EQ(MeshShapes::Crystal(6).Vertices().size(), 7u + 72u + 18u);
}
