/*
 * Builds small glTF models in memory, writes them to a temporary folder as .gltf or .glb, and
 * checks what Model::Read makes of them: nodes, meshes found by name in MeshLibrary, default
 * materials and error texts. ModelFile keeps the JSON and the binary data apart, so a test can
 * change the JSON before either writer combines them. The last tests make the temporary folder the
 * content folder, so that scene templates find the models by relative path. That switch has to
 * come before the template is loaded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/camera/Camera.h"
#include "engine/platform/GraphicsContext.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneTemplate.h"
#include "support/WorldFixture.h"

using namespace engine;
using nlohmann::json;

namespace {

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with '=' for digits that
// have no input byte. The single byte 255 gives n = 0xFF0000, digits 63 and 48, and so "/w==".
// Empty input gives an empty string.
std::string Base64(const std::vector<uint8_t>& data)
{
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        // Bytes past the end count as zero, so the last group can be one or two bytes long without
        // reading outside the vector.
        const uint32_t n = (uint32_t(data[i]) << 16) | (i + 1 < data.size() ? uint32_t(data[i + 1]) << 8 : 0) |
                           (i + 2 < data.size() ? data[i + 2] : 0);
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += i + 1 < data.size() ? abc[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? abc[n & 63] : '=';
    }
    return out;
}

// Appends the values' raw bytes in the machine's own order. glTF and GLB store numbers
// little-endian, so the files come out right on a little-endian machine. T must be a plain type
// whose bytes are its value.
template <class T>
void Put(std::vector<uint8_t>& b, const std::vector<T>& values)
{
    const auto* p = reinterpret_cast<const uint8_t*>(values.data());
    b.insert(b.end(), p, p + values.size() * sizeof(T));
}

// A small model of our own: a unit square facing +Z (glTF's towards the
// viewer), red, on a node "Pad" at (1, 2, 3) with a child "Lid" that holds
// the same mesh. `indices` lets a test break it.
struct ModelFile {
    // The model's only buffer: positions at byte 0, indices at byte 48, then texture places if
    // AddImage was called. The views in `doc` refer to these offsets, so the order must not
    // change.
    std::vector<uint8_t> bin;
    json doc;

    // The default indices make two triangles that share the diagonal from corner 0 to corner 2,
    // both counterclockwise when seen from +Z.
    explicit ModelFile(std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3})
    {
        Put(bin, std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}); // 48 bytes of positions
        Put(bin, indices);
        // A GLB chunk's length must be a multiple of four. Six indices end at byte 60 and need
        // nothing; three end at 54 and get two zero bytes. The index view below still counts only
        // the real indices.
        while (bin.size() % 4)
            bin.push_back(0);
        // The json library turns a braced list into an object when each item is a pair starting
        // with a string, and into an array otherwise, so the nested braces here are significant.
        // No normals are given, which leaves them for the reader to work out. Both nodes point at
        // mesh 0.
        doc = {{"asset", {{"version", "2.0"}}},
               {"scene", 0},
               {"scenes", {{{"nodes", {0}}}}},
               {"nodes",
                {{{"name", "Pad"}, {"mesh", 0}, {"translation", {1, 2, 3}}, {"children", {1}}},
                 {{"name", "Lid"}, {"mesh", 0}, {"scale", {2, 2, 2}}}}},
               {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}, {"material", 0}}}}}}},
               {"materials", {{{"name", "Red"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}}}},
               {"accessors",
                {{{"bufferView", 0}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"},
                  {"min", {0, 0, 0}}, {"max", {1, 1, 0}}},
                 {{"bufferView", 1}, {"componentType", 5123}, {"count", indices.size()}, {"type", "SCALAR"}}}},
               {"bufferViews",
                {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 48}},
                 {{"buffer", 0}, {"byteOffset", 48}, {"byteLength", indices.size() * 2}}}},
               {"buffers", {{{"byteLength", bin.size()}}}}};
    }

    // Texture places and a base colour image of 2x2 texels, red and green
    // on its top row, blue and white below, shown upright on the square.
    // `uri` is a file beside the model's or a data URI.
    void AddImage(const std::string& uri)
    {
        // Taken before the data is appended, this is where the new view starts. The constructor's
        // padding keeps it a multiple of four, as floats need: 60 for the default square.
        const size_t at = bin.size();
        // glTF's texture places start at the image's top: the square's top corners take v = 0.
        Put(bin, std::vector<float>{0, 1, 1, 1, 1, 0, 0, 0});
        // The new view and the new accessor both become number 2, after the two that the
        // constructor made. The fixed 2s below rely on that, so this can be called only once per
        // model.
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", 32}});
        doc["accessors"].push_back({{"bufferView", 2}, {"componentType", 5126}, {"count", 4}, {"type", "VEC2"}});
        doc["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = 2;
        // Replaces the whole entry, so the red factor goes as well. With white in its place the
        // image's colours are not tinted.
        doc["materials"][0]["pbrMetallicRoughness"] = {{"baseColorFactor", {1, 1, 1, 1}},
                                                       {"baseColorTexture", {{"index", 0}}}};
        doc["textures"] = {{{"source", 0}}};
        doc["images"] = {{{"uri", uri}}};
        // The length was stored when the constructor ran and has to follow the 32 bytes added
        // since.
        doc["buffers"][0]["byteLength"] = bin.size();
    }

    void WriteGltf(const std::filesystem::path& path)
    {
        // Works on a copy because the data URI belongs to the text form only. In a GLB, a first
        // buffer without a URI means the binary chunk, so `doc` must stay without one for
        // WriteGlb.
        json d = doc;
        d["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin);
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete when the caller reads it.
        std::ofstream(path) << d.dump();
    }

    void WriteGlb(const std::filesystem::path& path)
    {
        std::string text = doc.dump();
        // JSON chunks are padded with spaces, which a parser skips. The binary data was already
        // padded with zeros by the constructor.
        while (text.size() % 4)
            text += ' ';
        std::vector<uint8_t> out;
        auto u32 = [&](uint32_t v) { Put(out, std::vector<uint32_t>{v}); };
        u32(0x46546C67); // "glTF"
        u32(2);
        // The total counts the 12-byte file header and an 8-byte header for each of the two
        // chunks. With 800 bytes of text and 60 of data it is 12 + 8 + 800 + 8 + 60 = 888.
        u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
        u32(static_cast<uint32_t>(text.size()));
        u32(0x4E4F534A); // "JSON"
        out.insert(out.end(), text.begin(), text.end());
        u32(static_cast<uint32_t>(bin.size()));
        // The fourth byte of this tag is zero, which fills the three letters up to four bytes.
        u32(0x004E4942); // "BIN"
        out.insert(out.end(), bin.begin(), bin.end());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    }
};

class ModelTest : public WorldTest {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("miner-model-test-" + std::to_string(::getpid()));
        // Creates `dir` itself on the way, so tests can write to either level.
        std::filesystem::create_directories(dir / "models");
    }
    void TearDown() override
    {
        // Switches back before the folder is deleted, so that the content folder never names a
        // directory that is gone.
        AssetPaths::UseContentFolder(MINER_ASSETS_DIR);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

} // namespace

TEST_F(ModelTest, ReadsGltfAndGlbIntoMirroredNodesAndOutwardFacingMeshes)
{
    ModelFile file;
    // One model goes through both writers, so both formats have to give the same result. The
    // extension is part of the model's name, which keeps the two sets of meshes apart.
    for (const char* ext : {".gltf", ".glb"}) {
        SCOPED_TRACE(ext);
        const auto path = dir / (std::string("Pad") + ext);
        if (std::string(ext) == ".gltf")
            file.WriteGltf(path);
        else
            file.WriteGlb(path);
        std::string error;
        const std::string name = std::string("test/Pad") + ext;
        auto model = Model::Read(path.string(), name, error);
        ASSERT_TRUE(model) << error;
        ASSERT_EQ(model->Nodes().size(), 2u);
        const ModelNode& pad = model->Nodes()[0];
        EXPECT_EQ(pad.name, "Pad");
        EXPECT_EQ(pad.parent, -1);
        EXPECT_EQ(pad.position, Vec3(1, 2, -3)); // glTF's +Z is our -Z
        EXPECT_EQ(model->Nodes()[1].parent, 0);
        EXPECT_EQ(model->Nodes()[1].scale, Vec3(2, 2, 2));
        ASSERT_EQ(pad.meshes.size(), 1u);
        const Mesh* mesh = MeshLibrary::Find(pad.meshes[0]);
        ASSERT_NE(mesh, nullptr);
        // Mesh names are the model's name, '#' and a part. This mesh has no name in the file, so
        // its part is given by numbers.
        EXPECT_EQ(pad.meshes[0], name + "#0/0");
        ASSERT_EQ(mesh->TriangleCount(), 2);
        ASSERT_NE(mesh->DefaultMaterial(), nullptr);
        EXPECT_EQ(mesh->DefaultMaterial()->GetColor("_BaseColor"), Color(1, 0, 0, 1));
        // The square faced glTF's viewer at +Z; mirrored, it faces our -Z, with
        // the corners turned so the renderer's culling keeps it.
        for (int t = 0; t < 2; ++t) {
            const auto& v = mesh->Vertices();
            const auto& i = mesh->Indices();
            const Vec3 a = v[i[t * 3]].position, b = v[i[t * 3 + 1]].position, c = v[i[t * 3 + 2]].position;
            // The square lies at z = 0, so mirroring leaves its positions unchanged and only the
            // corner order can turn it. In the file's order, corners 0, 1, 2 give (1,0,0) x
            // (1,1,0) = +1 in z; with two corners swapped it is -1.
            EXPECT_LT(Vec3::Cross(b - a, c - a).z, 0.0f);
            EXPECT_TRUE(Near(v[i[t * 3]].normal, {0, 0, -1}));
        }
        EXPECT_TRUE(mesh->Flat());
    }
}

// The four texels, top row first.
const std::vector<uint8_t> TEXELS = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Leaves the PNG on disk and also returns its bytes as a data URI, so one call serves both ways of
// naming an image.
std::string WriteTexels(const std::filesystem::path& png)
{
    PixelImage img;
    img.width = img.height = 2;
    img.rgba = TEXELS;
    // An ASSERT returns without a value and would not compile in a function that returns a string,
    // hence EXPECT.
    EXPECT_TRUE(WritePng(png.string(), img));
    std::ifstream in(png, std::ios::binary);
    // The extra parentheses around the first iterator stop this line from being parsed as a
    // function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return "data:image/png;base64," + Base64(bytes);
}

TEST_F(ModelTest, ReadsTheBaseColourImageBesideTheFileOrInsideIt)
{
    const std::string inside = WriteTexels(dir / "Texels.png");
    for (const std::string& uri : {std::string("Texels.png"), inside}) {
        // The trace is cut to 20 characters because the data URI holds the whole image.
        SCOPED_TRACE(uri.substr(0, 20));
        ModelFile file;
        file.AddImage(uri);
        file.WriteGltf(dir / "Tile.gltf");
        std::string error;
        auto model = Model::Read((dir / "Tile.gltf").string(), "test/Tile.gltf", error);
        ASSERT_TRUE(model) << error;
        const Mesh* mesh = MeshLibrary::Find(model->Nodes()[0].meshes[0]);
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh->DefaultMaterial(), nullptr);
        const auto* tex = dynamic_cast<const Texture2D*>(mesh->DefaultMaterial()->GetTexture("_BaseMap"));
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->width, 2);
        EXPECT_EQ(tex->height, 2);
        // The pixels keep the file's order, top row first. Only the texture places are turned
        // over: the corner at (0, 1) had v = 0 in the file and has v = 1 in the mesh.
        EXPECT_EQ(tex->rgba, TEXELS);
        // Our texture places start at the image's bottom: the top corners have v = 1.
        for (const MeshVertex& v : mesh->Vertices())
            EXPECT_TRUE(Near(Vec3(v.uv.x, v.uv.y, 0), Vec3(v.position.x, v.position.y, 0))) << v.position.x << "," << v.position.y;
    }
}

// Drawn facing the camera, the square shows its image upright and unmirrored.
TEST_F(ModelTest, ATexturedModelIsDrawnWithItsImageUpright)
{
    std::string error;
    auto context = CreateOffscreenContext({.width = 64, .height = 64, .samples = 0}, error);
    // A machine that cannot create the context skips the test, since nothing can be drawn there.
    if (!context)
        GTEST_SKIP() << "no offscreen GL here: " << error;
    // Only the file matters here, so the returned URI is dropped.
    WriteTexels(dir / "Texels.png");
    ModelFile file;
    file.AddImage("Texels.png");
    file.WriteGltf(dir / "Tile.gltf");
    auto model = Model::Read((dir / "Tile.gltf").string(), "test/Tile.gltf", error);
    ASSERT_TRUE(model) << error;

    SceneObject* cam = Make("Camera");
    cam->SetTag("MainCamera");
    // Centred on the unit square and 1.6 in front of it. A 30 degree view is about 2 * 1.6 *
    // tan(15) = 0.86 wide there, so the square fills the picture and each quarter shows mostly one
    // texel.
    cam->GetTransform().SetPosition({0.5f, 0.5f, -1.6f});
    cam->AddComponent<Camera>()->fieldOfView = 30;
    auto* r = Make("Tile")->AddComponent<MeshRenderer>();
    // Only the mesh is taken from the model, not its node, so the node's offset of (1, 2, 3) does
    // not apply and the square stays at the origin.
    r->mesh = model->Nodes()[0].meshes[0]; // no material of its own: the file's is used
    RenderSystem& render = world.System<RenderSystem>();
    render.settings.shadows = false;
    render.SetContext(context.get());
    const PixelImage img = render.Capture();
    // The context belongs to this test and ends with it, so the render system must let go of it
    // first.
    render.SetContext(nullptr);

    struct Probe {
        int x, y; // from the picture's top left
        int channel; // the one that must stand out; 3: all alike (white)
    };
    // The points lie 12 pixels either side of the middle and follow the texel order: red and green
    // above, blue and white below. A flipped or mirrored image would swap at least two of them.
    for (const Probe& p : {Probe{20, 20, 0}, Probe{44, 20, 1}, Probe{20, 44, 2}, Probe{44, 44, 3}}) {
        const uint8_t* px = img.At(p.x, p.y);
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y) + ": " + std::to_string(px[0]) + " " +
                     std::to_string(px[1]) + " " + std::to_string(px[2]));
        if (p.channel == 3) {
            // Lighting may change the brightness, so white is judged by being fairly bright with
            // its channels within 40 of each other, not by exact values.
            EXPECT_GT(std::min({px[0], px[1], px[2]}), 100);
            EXPECT_LT(std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]}), 40);
        } else {
            for (int c = 0; c < 3; ++c)
                EXPECT_TRUE(c == p.channel || int(px[p.channel]) > int(px[c]) + 60) << "channel " << c;
        }
    }
}

TEST_F(ModelTest, RefusesBrokenFilesNamingThem)
{
    std::string error;
    // One error string serves all the cases. The name checks look for the file just read, so text
    // left by an earlier case cannot satisfy them.
    EXPECT_FALSE(Model::Read((dir / "none.glb").string(), "models/none.glb", error));
    EXPECT_NE(error.find("models/none.glb"), std::string::npos);

    std::ofstream(dir / "junk.gltf") << "{ not json";
    EXPECT_FALSE(Model::Read((dir / "junk.gltf").string(), "models/junk.gltf", error));
    EXPECT_NE(error.find("models/junk.gltf"), std::string::npos);

    ModelFile noImage;
    noImage.AddImage("Missing.png");
    noImage.WriteGltf(dir / "noimage.gltf");
    // A missing image refuses the whole model. The error has to name both files, as the image's
    // name alone would not tell which model asks for it.
    EXPECT_FALSE(Model::Read((dir / "noimage.gltf").string(), "models/noimage.gltf", error));
    EXPECT_NE(error.find("models/noimage.gltf"), std::string::npos) << error;
    EXPECT_NE(error.find("Missing.png"), std::string::npos) << error;

    // The square has corners 0 to 3, so 7 points past them. The rest of the file is well formed,
    // which leaves the index check to refuse it.
    ModelFile outOfRange({0, 1, 7});
    outOfRange.WriteGltf(dir / "bad.gltf");
    EXPECT_FALSE(Model::Read((dir / "bad.gltf").string(), "models/bad.gltf", error));
    EXPECT_NE(error.find("index"), std::string::npos) << error;
}

// Counts and offsets are the file's word: one that claims more than its
// buffer holds is refused by name, never read past the buffer or allocated.
TEST_F(ModelTest, RefusesCountsAndOffsetsPastTheirBuffers)
{
    // Each case edits the JSON alone, while the binary data keeps its real size. The wrapping
    // offset is 2^64 - 16: adding the 48 bytes of positions in 64 bits gives 32, which would look
    // as if it fitted.
    const struct {
        const char* name;
        void (*breakIt)(json& doc);
        const char* error;
    } cases[] = {
        {"positions", [](json& d) { d["accessors"][0]["count"] = 1000000000000LL; }, "positions do not fit"},
        {"indices", [](json& d) { d["accessors"][1]["count"] = 4000000000LL; }, "indices do not fit"},
        {"32-bit indices without a view",
         [](json& d) {
             // With no view there is no data behind the indices, while the count still claims six.
             d["accessors"][1].erase("bufferView");
             d["accessors"][1]["componentType"] = 5125;
         },
         "indices do not fit"},
        {"32-bit indices past the view",
         [](json& d) {
             // Four 32-bit indices need 16 bytes and the view has 12, written as six 16-bit ones.
             // Checking with the old index size would count 8 bytes and let it pass.
             d["accessors"][1]["componentType"] = 5125;
             d["accessors"][1]["count"] = 4;
         },
         "indices do not fit"},
        {"an accessor offset that wraps",
         [](json& d) { d["accessors"][0]["byteOffset"] = 18446744073709551600ULL; }, "positions do not fit"},
        {"a view past its buffer", [](json& d) { d["bufferViews"][0]["byteLength"] = 4096; }, "positions do not fit"},
        {"a view in no buffer", [](json& d) { d["bufferViews"][1]["buffer"] = 7; }, "indices do not fit"},
    };
    for (const auto& c : cases) {
        // A fresh model for each case, so that one case's damage does not carry over into the
        // next.
        ModelFile file;
        c.breakIt(file.doc);
        for (const char* ext : {".gltf", ".glb"}) {
            // Serves as both the path under `dir` and the name given to the reader, so the error
            // can be searched for exactly this text.
            const std::string name = std::string("models/broken") + ext;
            if (ext == std::string(".glb"))
                file.WriteGlb(dir / name);
            else
                file.WriteGltf(dir / name);
            std::string error;
            // The reader may refuse it first, or this code: either way by the file's name, with no crash.
            EXPECT_FALSE(Model::Read((dir / name).string(), name, error)) << c.name << ext;
            EXPECT_NE(error.find(name), std::string::npos) << c.name << ext << ": " << error;
            // The exact reason is required only when the error is not the general "not a readable
            // glTF file" message, which says nothing about positions or indices.
            if (error.find("not a readable glTF file") == std::string::npos) {
                EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ext << ": " << error;
            }
        }
    }
}

// A file with no scene places every node that is no other node's child at
// the top, and its children under it.
TEST_F(ModelTest, AFileWithoutAScenePlacesItsTopNodes)
{
    ModelFile file;
    file.doc.erase("scene");
    file.doc.erase("scenes");
    file.WriteGltf(dir / "models" / "NoScene.gltf");
    std::string error;
    auto model = Model::Read((dir / "models" / "NoScene.gltf").string(), "models/NoScene.gltf", error);
    ASSERT_TRUE(model) << error;
    // Two nodes, not three: "Lid" must appear under its parent and not a second time at the top.
    ASSERT_EQ(model->Nodes().size(), 2u);
    EXPECT_EQ(model->Nodes()[0].name, "Pad");
    EXPECT_EQ(model->Nodes()[0].parent, -1);
    EXPECT_EQ(model->Nodes()[1].name, "Lid");
    EXPECT_EQ(model->Nodes()[1].parent, 0);
}

TEST_F(ModelTest, AModelFileIsATemplateThatScenesCanPlace)
{
    ModelFile file;
    file.WriteGlb(dir / "models" / "Pad.glb");
    // The template below is named relative to the content folder, so this has to come first.
    AssetPaths::UseContentFolder(dir);
    std::string error;
    const SceneTemplate* t = SceneTemplate::Load("models/Pad.glb", error);
    ASSERT_NE(t, nullptr) << error;
    SceneObject* root = t->Instantiate(Vec3{10, 0, 0}, Quat::Identity());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Pad");
    // The template's root is an object named after the file, and the file's own node of the same
    // name sits under it. Hence a "Pad" is looked for inside a "Pad".
    Transform* pad = root->GetTransform().Find("Pad");
    ASSERT_NE(pad, nullptr);
    // The root's place plus the node's mirrored offset: 10 + 1, 0 + 2, 0 - 3.
    EXPECT_TRUE(Near(pad->Position(), {11, 2, -3}));
    auto* r = pad->GetObject().GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mesh, "models/Pad.glb#0/0");
    ASSERT_NE(pad->Find("Lid"), nullptr);
    EXPECT_NE(pad->Find("Lid")->GetObject().GetComponent<MeshRenderer>(), nullptr);
    // Drops the loaded templates before TearDown deletes the files they came from. `t` must not be
    // used after this.
    SceneTemplate::UnloadAll();
}

// Scene files name the parts of a model by mesh name; the file is read when
// the renderer's fields are, and its linear colours are kept as shown.
TEST_F(ModelTest, ARendererNamesAModelsMeshByNameAndTheFileIsReadForIt)
{
    ModelFile file;
    file.doc["meshes"][0]["name"] = "Tile";
    // Linear values. By the sRGB curve 0.214 is shown as about 0.5 and 0.5 as about 0.735, while 1
    // stays 1; the checks below expect these.
    file.doc["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = {0.214, 0.5, 1, 1};
    file.WriteGltf(dir / "models" / "Tiles.gltf");
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates" / "Floor.json") << R"({"objects": [
        {"id": 1, "name": "Floor", "components": [{"class": "MeshRenderer", "fields": {"mesh": "models/Tiles.gltf#Tile"}}]},
        {"id": 2, "name": "Hole", "parent": 1, "components": [{"class": "MeshRenderer", "fields": {"mesh": "models/Gone.gltf#Tile"}}]}
    ]})";
    AssetPaths::UseContentFolder(dir);
    // Shows that the mesh is not there yet, so finding it later proves that the template brought
    // it in.
    ASSERT_EQ(MeshLibrary::Find("models/Tiles.gltf#Tile"), nullptr);
    std::string error;
    const SceneTemplate* t = SceneTemplate::Load("templates/Floor.json", error);
    // The second object names a model that does not exist. That is logged but must not stop the
    // template from loading or being placed.
    ASSERT_NE(t, nullptr) << error;
    ASSERT_NE(t->Instantiate(), nullptr);

    const Mesh* tile = MeshLibrary::Find("models/Tiles.gltf#Tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->TriangleCount(), 2);
    // A named mesh can still be found by its numbers, so both names lead to a mesh after one read.
    EXPECT_NE(MeshLibrary::Find("models/Tiles.gltf#0/0"), nullptr);
    ASSERT_NE(tile->DefaultMaterial(), nullptr);
    const Color shown = tile->DefaultMaterial()->GetColor("_BaseColor");
    EXPECT_NEAR(shown.r, 0.5f, 0.01f);
    EXPECT_NEAR(shown.g, 0.735f, 0.01f);
    EXPECT_FLOAT_EQ(shown.b, 1.0f);
    // A missing file is named once, where the renderer was read.
    EXPECT_EQ(log.Count(LogLevel::Error, "models/Gone.gltf"), 1);
    SceneTemplate::UnloadAll();
}

// A template's models are read when the template is loaded, hidden parts
// too: its first copy, made after the files are gone, finds every mesh and
// reads nothing (a read would name the missing file).
TEST_F(ModelTest, ATemplatesModelsAreReadWhenItIsLoaded)
{
    // The same model is written under two file names, one for a visible part and one for a hidden
    // part, so each needs a read of its own.
    ModelFile file;
    file.doc["meshes"][0]["name"] = "Lid";
    file.WriteGltf(dir / "models" / "Crate.gltf");
    file.WriteGlb(dir / "models" / "Hinge.glb");
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates" / "Crate.json") << R"({"objects": [
        {"id": 1, "name": "Crate", "components": [{"class": "MeshRenderer", "fields": {"mesh": "models/Crate.gltf#Lid"}}]},
        {"id": 2, "name": "Hinge", "parent": 1, "active": false,
         "components": [{"class": "MeshRenderer", "fields": {"mesh": "models/Hinge.glb#0/0"}}]}
    ]})";
    AssetPaths::UseContentFolder(dir);
    ASSERT_EQ(MeshLibrary::Find("models/Crate.gltf#Lid"), nullptr);
    std::string error;
    const SceneTemplate* t = SceneTemplate::Load("templates/Crate.json", error);
    ASSERT_NE(t, nullptr) << error;
    // Checked before any copy is made, so only the load can have read the files. The second mesh
    // belongs to the inactive object.
    EXPECT_NE(MeshLibrary::Find("models/Crate.gltf#Lid"), nullptr);
    EXPECT_NE(MeshLibrary::Find("models/Hinge.glb#0/0"), nullptr);
    std::filesystem::remove(dir / "models" / "Crate.gltf");
    std::filesystem::remove(dir / "models" / "Hinge.glb");

    SceneObject* copy = t->Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->mesh, "models/Crate.gltf#Lid");
    // Searching for the folder's name catches a complaint about either file, at either level.
    EXPECT_EQ(log.Count(LogLevel::Error, "models/") + log.Count(LogLevel::Warning, "models/"), 0);
    SceneTemplate::UnloadAll();
}
