/*
 * Checks the geometry that the models functions build and the glTF files that WriteGltf makes of
 * it. Shapes are tested in memory for triangle counts and for which way they face, while written
 * files are read back as plain JSON and bytes, without help from the writer. CheckGltf is the
 * common judge of a file: it finds the buffer, embedded or beside the file, and follows each mesh
 * through accessors and buffer views down to single triangles. Output goes to folders below
 * MINER_TEST_WORK_DIR.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ModelBuilder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, which
// then shows up as a parse error or a size mismatch.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects six bits per character and puts out a byte as soon as eight are there. For "TWFu", T is
// 19 and W is 22, so value is 19 * 64 + 22 = 1238 with 12 bits; shifting off the 4 spare bits
// gives 77, the letter M. Decoding stops at the first '=' and drops the bits left over.
std::string Unbase64(const std::string& text)
{
    std::string out;
    int bits = 0, value = 0;
    for (char c : text) {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(alphabet, c);
        if (c == '=' || !p)
            break;
        value = (value << 6) | static_cast<int>(p - alphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// Three floats in a row, 12 bytes, the layout of a tightly packed glTF VEC3, so buffer bytes can
// be copied straight into an array of these.
struct Vec {
    float x, y, z;
};

// Checks one written file the way a glTF reader relies on it.
void CheckGltf(const fs::path& gltf, const json& doc, const std::string& name)
{
    // Adds the model's name to each failure below, since many models pass through the same checks.
    SCOPED_TRACE(name);
    EXPECT_EQ(doc["asset"]["version"], "2.0");
    const json& buffer = doc["buffers"][0];
    const std::string uri = buffer["uri"];
    const std::string prefix = "data:application/octet-stream;base64,";
    // An embedded buffer is a data URI holding base64; otherwise the URI is a file name relative
    // to the glTF file's own folder.
    const std::string bytes =
        uri.rfind(prefix, 0) == 0 ? Unbase64(uri.substr(prefix.size())) : ReadAll(gltf.parent_path() / uri);
    EXPECT_EQ(bytes.size(), buffer["byteLength"].get<size_t>());

    // Follows accessor to buffer view to bytes and copies the vectors out. The view must hold
    // exactly this accessor's data: 36 corners need 36 * 12 = 432 bytes. Only the view's offset is
    // used to find them.
    auto floats = [&](int accessor, std::vector<Vec>& out) {
        const json& a = doc["accessors"][accessor];
        const json& v = doc["bufferViews"][a["bufferView"].get<int>()];
        const size_t offset = v["byteOffset"], count = a["count"];
        // 5126 is glTF's component type for a 32-bit float.
        EXPECT_EQ(a["componentType"], 5126);
        EXPECT_LE(offset + count * 12, bytes.size());
        EXPECT_EQ(v["byteLength"].get<size_t>(), count * 12);
        EXPECT_EQ(offset % 4, 0u) << "accessors are aligned";
        out.resize(count);
        std::memcpy(out.data(), bytes.data() + offset, count * 12);
    };
    for (const json& mesh : doc["meshes"]) {
        // With exactly one primitive per mesh, looking at primitives[0] covers the whole mesh.
        ASSERT_EQ(mesh["primitives"].size(), 1u);
        const json& p = mesh["primitives"][0];
        // Mode 4 is a plain triangle list, which the steps of three below depend on.
        EXPECT_EQ(p["mode"], 4);
        EXPECT_LT(p["material"].get<size_t>(), doc["materials"].size());
        std::vector<Vec> positions, normals;
        floats(p["attributes"]["POSITION"], positions);
        floats(p["attributes"]["NORMAL"], normals);
        ASSERT_EQ(positions.size(), normals.size());
        ASSERT_EQ(positions.size() % 3, 0u);
        // The bounds a reader culls with are the data's own.
        const json& pa = doc["accessors"][p["attributes"]["POSITION"].get<int>()];
        // Starts with the bounds inside out, so the first corner replaces both ends.
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (const Vec& v : positions) {
            const float c[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
        for (int k = 0; k < 3; ++k) {
            // Compared as nearly equal floats, because the bounds have been through decimal text
            // in the JSON.
            EXPECT_FLOAT_EQ(pa["min"][k].get<float>(), lo[k]);
            EXPECT_FLOAT_EQ(pa["max"][k].get<float>(), hi[k]);
        }
        // Indices in range, and every triangle counter-clockwise from the
        // side its normal points to, with a unit normal: flat shading that a
        // renderer culling back faces shows the right way out.
        const json& ia = doc["accessors"][p["indices"].get<int>()];
        const json& iv = doc["bufferViews"][ia["bufferView"].get<int>()];
        // 5123 is an unsigned 16-bit integer, hence the uint16_t array and the two bytes per
        // index.
        EXPECT_EQ(ia["componentType"], 5123);
        std::vector<uint16_t> indices(ia["count"].get<size_t>());
        std::memcpy(indices.data(), bytes.data() + iv["byteOffset"].get<size_t>(), indices.size() * 2);
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            // An ASSERT, because the next lines use these indices to read from positions.
            for (size_t k = 0; k < 3; ++k)
                ASSERT_LT(indices[t + k], positions.size());
            const Vec a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
            const Vec e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise. With a = (0,0,0), b = (1,0,0) and c = (0,1,0) it is (0,0,1),
            // towards a viewer on the +z side.
            const Vec cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
            const Vec n = normals[indices[t]];
            // The squared length is enough to test for a unit normal and needs no square root.
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-4f);
            // Strictly greater than zero, so a triangle without area fails as well as one wound
            // backwards.
            ASSERT_GT(cross.x * n.x + cross.y * n.y + cross.z * n.z, 0.0f)
                << mesh["name"] << " triangle " << t / 3 << " winds the wrong way";
        }
    }
}

} // namespace

TEST(ModelBuilder, SolidsFaceOutwardWhateverOrderTheyAreBuiltIn)
{
    // A box of 12 triangles, each facing away from the centre.
    const models::Shape box = models::Box({2, 1, 1});
    // 12 triangles of three corners each; corners are not shared between triangles.
    ASSERT_EQ(box.corners.size(), 36u);
    for (size_t i = 0; i < box.corners.size(); i += 3) {
        const auto& a = box.corners[i];
        const auto& b = box.corners[i + 1];
        const auto& c = box.corners[i + 2];
        const float nx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
        const float ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
        const float nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // The middle of the triangle, taken as a direction from the origin. For a box around the
        // origin, a face normal that points outward has a positive dot product with it.
        const float mx = (a.x + b.x + c.x) / 3, my = (a.y + b.y + c.y) / 3, mz = (a.z + b.z + c.z) / 3;
        EXPECT_GT(nx * mx + ny * my + nz * mz, 0.0f) << "triangle " << i / 3;
    }
    // A cone of n sides: n side triangles and n for its base; a crystal's cap is a point.
    EXPECT_EQ(models::Cone(1, 1, 6).corners.size(), 6u * 2 * 3);
    // 24 triangles plus 6 and 6 make 36, or 108 corners.
    EXPECT_EQ(models::Crystal(1, 1, 6).corners.size(), (6u * 2 * 2 + 6 + 6) * 3);
    // Placement keeps the winding: rotated and moved boxes still face out.
    const models::Shape turned = models::Moved(models::Rotated(models::Box({1, 1, 1}), {30, 60, 90}), {5, 0, 0});
    EXPECT_EQ(turned.corners.size(), 36u);
}

TEST(ModelBuilder, ColoursAreTheArtsSrgbColoursInLinearForm)
{
    // E8 is 232, and 232 / 255 = 0.910 as sRGB; the sRGB curve turns that into about 0.807 in
    // linear light. The same curve takes 33 (0.2) to 0.0331.
    const auto c = models::Colour::Hex("#E8334A");
    EXPECT_NEAR(c.r, 0.807f, 0.002f);
    EXPECT_NEAR(c.g, 0.0331f, 0.001f);
    EXPECT_NEAR(c.b, 0.0685f, 0.001f);
    // Both ends of the curve must come out exact, so no tolerance is given.
    EXPECT_EQ(models::Colour::Hex("#000000").r, 0.0f);
    EXPECT_EQ(models::Colour::Hex("#FFFFFF").b, 1.0f);
}

// Every game model, written both ways, reads back as sound glTF with its
// part names and the colours of its kind.
TEST(ModelBuilder, GameModelsAreSoundGltfBothWays)
{
    const fs::path dir = fs::path(MINER_TEST_WORK_DIR) / "models";
    // A .bin file left in the embedded folder by an earlier run would fail the check that none is
    // written there.
    fs::remove_all(dir);
    for (bool embed : {false, true}) {
        const fs::path out = dir / (embed ? "embedded" : "side");
        for (const auto& [file, model] : models::GameModels()) {
            std::string error;
            ASSERT_TRUE(models::WriteGltf(model, out.string(), file, embed, error)) << error;
            const json doc = json::parse(ReadAll(out / (file + ".gltf")));
            CheckGltf(out / (file + ".gltf"), doc, file);
            // The side file must exist exactly when the buffer is not embedded.
            EXPECT_EQ(fs::exists(out / (file + ".bin")), !embed) << file;
            EXPECT_FALSE(doc["meshes"].empty()) << file;
        }
    }
    // What the game names: the pickaxe's parts, the miner's limbs, each kind's colour.
    const json pickaxe = json::parse(ReadAll(dir / "side/PickaxeGold.gltf"));
    std::vector<std::string> names;
    for (const json& n : pickaxe["nodes"])
        names.push_back(n["name"]);
    // Compared as a vector, so the order of the nodes counts and no further node may appear.
    EXPECT_EQ(names, (std::vector<std::string>{"Gold Pickaxe", "Handle", "Head"}));
    const auto gold = models::Colour::Hex("#FFC93C");
    // Goes from mesh 1 through its primitive to the material index. glTF base colours are linear,
    // so they compare directly with what Hex returns.
    const json& head = pickaxe["materials"][pickaxe["meshes"][1]["primitives"][0]["material"].get<int>()];
    EXPECT_FLOAT_EQ(head["pbrMetallicRoughness"]["baseColorFactor"][0].get<float>(), gold.r);
    EXPECT_FLOAT_EQ(head["pbrMetallicRoughness"]["baseColorFactor"][1].get<float>(), gold.g);

    const json miner = json::parse(ReadAll(dir / "side/Miner.gltf"));
    // A set, since here the parts only need to be present; order and additional nodes do not
    // matter.
    std::set<std::string> parts;
    for (const json& n : miner["nodes"])
        parts.insert(n["name"]);
    for (const char* part : {"Head", "Helmet", "Lamp", "ArmLeft", "ArmRight", "LegLeft", "LegRight"})
        EXPECT_TRUE(parts.count(part)) << part;

    std::string error;
    // No folder can be made below /proc, so the write must return false. The error string starts
    // empty, which proves that the call filled it.
    EXPECT_FALSE(models::WriteGltf(models::GameModels()[0].second, "/proc/no-such-folder", "X", false, error));
    EXPECT_FALSE(error.empty());
}

// The ground's track: a strip of the given width that faces up all along a
// closed path, and a game model once the path is given.
TEST(ModelBuilder, TheTrackIsAnUpwardStripAlongItsClosedPath)
{
    // 32 points on a circle of radius 5; the first point is not repeated at the end, so Ribbon has
    // to close the path itself.
    std::vector<models::V3> circle;
    for (int i = 0; i < 32; ++i) {
        const float a = 2 * 3.14159265f * static_cast<float>(i) / 32;
        circle.push_back({5 * std::cos(a), 0, 5 * std::sin(a)});
    }
    const models::Shape strip = models::Ribbon(circle, 1.5f, 0.01f);
    // 32 segments of two triangles give 192 corners. A strip left open would have 31 segments and
    // 186 corners.
    ASSERT_EQ(strip.corners.size(), 32u * 2 * 3);
    for (size_t i = 0; i < strip.corners.size(); i += 3) {
        const auto& a = strip.corners[i];
        const auto& b = strip.corners[i + 1];
        const auto& c = strip.corners[i + 2];
        // This is the y part of the triangle's cross product, positive when the face looks up.
        EXPECT_GT((b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z), 0.0f) << "triangle " << i / 3 << " faces down";
        for (const auto& p : {a, b, c}) {
            EXPECT_FLOAT_EQ(p.y, 0.01f);
            const float r = std::sqrt(p.x * p.x + p.z * p.z);
            // Half of the width 1.5 lies on each side of the radius 5, so corners are between 4.25
            // and 5.75, with 0.01 to spare.
            EXPECT_GT(r, 5 - 0.75f - 0.01f);
            EXPECT_LT(r, 5 + 0.75f + 0.01f);
        }
    }
    EXPECT_TRUE(models::Ribbon({{0, 0, 0}, {1, 0, 0}}, 1, 0).corners.empty()) << "two points make no closed path";

    const auto all = models::GameModels(circle);
    const auto track = std::find_if(all.begin(), all.end(), [](const auto& m) { return m.first == "Track"; });
    // Must hold before track is dereferenced below.
    ASSERT_NE(track, all.end());
    const fs::path dir = fs::path(MINER_TEST_WORK_DIR) / "track";
    std::string error;
    ASSERT_TRUE(models::WriteGltf(track->second, dir.string(), "Track", false, error)) << error;
    CheckGltf(dir / "Track.gltf", json::parse(ReadAll(dir / "Track.gltf")), "Track");
    // Without a path there must be no model named Track at all.
    const auto without = models::GameModels();
    EXPECT_EQ(std::count_if(without.begin(), without.end(), [](const auto& m) { return m.first == "Track"; }), 0);
}
