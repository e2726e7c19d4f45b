/*
 * Reads glTF files into a Model of textures, materials and nodes, and puts their triangles into
 * the mesh library. Load looks in a cache by path and calls Read on a miss; Read converts images
 * and materials first, then meshes, which point at those materials, then nodes, which name those
 * meshes. Along the way it turns right-handed axes into left-handed ones, linear colours into sRGB
 * and top-based texture coordinates into bottom-based ones. TemplateText later writes the nodes
 * out as JSON objects with MeshRenderer components.
 */
#include "engine/render/Model.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/AssetPaths.h"

namespace engine {

namespace {

// The `size` bytes of element `i` of an accessor, or null when any of them
// lies outside its view or the view outside its buffer. Offsets, strides and
// counts come from the file: no sum or product here may wrap.
const unsigned char* Element(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t i, size_t size)
{
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()) || size == 0)
        return nullptr;
    const tinygltf::BufferView& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size()))
        return nullptr;
    const tinygltf::Buffer& buffer = m.buffers[static_cast<size_t>(view.buffer)];
    // The order matters: the offset is known to lie within the buffer before it is subtracted, so
    // the subtraction cannot wrap below zero.
    if (view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset ||
        a.byteOffset > view.byteLength)
        return nullptr;
    const size_t room = view.byteLength - a.byteOffset; // from the accessor's start to the view's end
    // A stride of 0 means the elements are packed, each starting where the last one ended.
    const size_t stride = view.byteStride ? view.byteStride : size;
    // Dividing avoids the product i * stride, which could wrap. With room 36, size 12 and stride
    // 12, (36 - 12) / 12 is 2: element 2 is accepted and element 3 refused. Once this holds, the
    // product in the return fits too.
    if (size > room || (i > 0 && (room - size) / stride < i))
        return nullptr;
    return buffer.data.data() + view.byteOffset + a.byteOffset + i * stride;
}

// Reads element `i` of an accessor as up to four floats (normalised
// integers become 0..1, as glTF defines them).
bool ReadFloats(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t i, float* out, int want)
{
    // The library answers unknown types with a negative number, which must be caught before the
    // product below is turned into an unsigned size.
    const int comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    const int compSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (comps <= 0 || compSize <= 0)
        return false;
    const unsigned char* p = Element(m, a, i, static_cast<size_t>(comps * compSize));
    if (!p)
        return false;
    for (int c = 0; c < want; ++c) {
        // Components the accessor lacks are filled with 0, and those beyond `want` are ignored, so
        // a caller receives as many floats as it asked for.
        if (c >= comps) {
            out[c] = 0;
            continue;
        }
        const unsigned char* q = p + c * compSize;
        switch (a.componentType) {
        // Bytes are copied out rather than read through a cast pointer, since the file's offsets
        // need not be aligned for a float.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&out[c], q, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[c] = a.normalized ? *q / 255.0f : *q; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, q, 2);
            out[c] = a.normalized ? v / 65535.0f : v;
            break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, q, 4);
            out[c] = static_cast<float>(v);
            break;
        }
        // Signed integers and doubles are refused, which makes the caller fail with a message.
        default: return false;
        }
    }
    return true;
}

// Reads one vertex index and refuses component types that are not unsigned integers. Bytes and
// shorts go through ReadFloats, since a float holds values up to 65535 exactly.
bool ReadIndex(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t i, uint32_t& out)
{
    float f = 0;
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return false;
    // The flag is cleared on a copy because a normalised byte index of 255 would otherwise be read
    // as 1.
    tinygltf::Accessor plain = a;
    plain.normalized = false;
    // Indices above 2^24 do not fit a float exactly; read 32-bit ones directly.
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        const unsigned char* p = a.type == TINYGLTF_TYPE_SCALAR ? Element(m, a, i, 4) : nullptr;
        if (!p)
            return false;
        std::memcpy(&out, p, 4);
        return true;
    }
    if (!ReadFloats(m, plain, i, &f, 1))
        return false;
    out = static_cast<uint32_t>(f);
    return true;
}

// The mirror along Z that turns glTF's right-handed axes into ours.
Vec3 Mirror(Vec3 v) { return {v.x, v.y, -v.z}; }
// Mirroring along Z reverses turns about X and Y but not about Z, whose turn lies in the XY plane.
// Hence x and y change sign while z and w stay.
Quat Mirror(Quat q) { return {-q.x, -q.y, q.z, q.w}; }

// Keyed by the path as the caller wrote it, not by the resolved file. The models own the materials
// that library meshes point to as their default, so an entry must not be dropped while those
// meshes are in use.
std::map<std::string, std::unique_ptr<Model>, std::less<>>& Cache()
{
    static std::map<std::string, std::unique_ptr<Model>, std::less<>> cache;
    return cache;
}
std::mutex& CacheMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

// Defined here, where Material and Texture2D are complete types, as deleting the owned objects
// requires.
Model::~Model() = default;

const Model* Model::Load(std::string_view path, std::string& error)
{
    // The lock is held through the whole read, so a second thread asking for the same path waits
    // and then finds it cached. MeshLibrary's lock is taken inside this one; library code must not
    // call back into Load.
    std::lock_guard lock(CacheMutex());
    if (auto it = Cache().find(path); it != Cache().end())
        return it->second.get();
    std::string why;
    const auto file = AssetPaths::Resolve(path, why);
    if (file.empty()) {
        error = std::string(path) + ": " + why;
        return nullptr;
    }
    auto model = Read(file.string(), std::string(path), error);
    // Failures are not cached: the next call for this path reads the file again.
    if (!model)
        return nullptr;
    const Model* raw = model.get();
    Cache()[std::string(path)] = std::move(model);
    return raw;
}

std::unique_ptr<Model> Model::Read(const std::string& file, const std::string& name, std::string& error)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model gm;
    std::string err, warn;
    // Only the exact extension .glb selects the binary reader; everything else is read as JSON
    // text.
    const bool binary = std::filesystem::path(file).extension() == ".glb";
    if (!std::filesystem::is_regular_file(file)) {
        error = name + ": no such file";
        return nullptr;
    }
    const bool ok = binary ? loader.LoadBinaryFromFile(&gm, &err, &warn, file)
                           : loader.LoadASCIIFromFile(&gm, &err, &warn, file);
    while (!err.empty() && (err.back() == '\n' || err.back() == '\r' || err.back() == ' '))
        err.pop_back(); // the reader ends its messages with a line break
    if (!ok) {
        error = name + ": not a readable glTF file: " + (err.empty() ? "unknown error" : err);
        return nullptr;
    }

    auto model = std::make_unique<Model>();
    model->name = name;
    // glTF colours are linear; materials hold colours as they are shown (sRGB), as content writes them.
    auto shown = [](double linear) {
        const float c = std::clamp(static_cast<float>(linear), 0.0f, 1.0f);
        // Full intensity returns exactly 1, free of the rounding that 1.055 - 0.055 could bring.
        if (c >= 1.0f)
            return 1.0f;
        // The sRGB curve: a straight piece near black, a power above it. Linear 0.001 becomes
        // about 0.013, and linear 0.5 about 0.735.
        return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    };
    // The file's images, as the reader decoded them (with stb_image), made RGBA8.
    model->textures.resize(gm.images.size());
    // Finds the Texture2D for a glTF texture, converting its image on first use. Returns null with
    // `why` set when an index or the pixel data is bad. Images no base colour asks for keep a null
    // slot.
    auto imageTexture = [&](int textureIndex, std::string& why) -> Texture2D* {
        if (textureIndex < 0 || textureIndex >= static_cast<int>(gm.textures.size())) {
            why = "no texture " + std::to_string(textureIndex);
            return nullptr;
        }
        const int source = gm.textures[static_cast<size_t>(textureIndex)].source;
        if (source < 0 || source >= static_cast<int>(gm.images.size())) {
            why = "texture " + std::to_string(textureIndex) + " has no image";
            return nullptr;
        }
        // Slots go by image, not by texture, so several textures over one image share a single
        // Texture2D.
        auto& slot = model->textures[static_cast<size_t>(source)];
        if (slot)
            return slot.get();
        const tinygltf::Image& img = gm.images[static_cast<size_t>(source)];
        const int comps = img.component;
        const size_t bytes = img.bits == 16 ? 2 : 1;
        const size_t pixels = static_cast<size_t>(std::max(0, img.width)) * static_cast<size_t>(std::max(0, img.height));
        // The decoded data must hold every pixel the size promises before the loop below indexes
        // it. Negative sizes were raised to 0 above and so end here as well.
        if (pixels == 0 || comps < 1 || comps > 4 || img.image.size() < pixels * static_cast<size_t>(comps) * bytes) {
            // Only a real file name goes into the message; a data: URI would put the whole encoded
            // image there.
            const bool inFile = img.uri.empty() || img.uri.rfind("data:", 0) == 0;
            why = "image " + std::to_string(source) + (inFile ? "" : " '" + img.uri + "'") + " cannot be read";
            return nullptr;
        }
        auto tex = std::make_unique<Texture2D>();
        tex->SetName(name + "#image" + std::to_string(source));
        tex->width = img.width;
        tex->height = img.height;
        tex->rgba.resize(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            // Alpha starts opaque, so a three-channel image needs no case of its own.
            uint8_t c[4] = {0, 0, 0, 255};
            // For pixel 2, channel 1 of a 16-bit RGBA image the byte read is (2 * 4 + 1) * 2 + 1 =
            // 19.
            for (int k = 0; k < comps; ++k) // of a 16-bit channel, its high byte (little-endian)
                c[k] = img.image[(i * static_cast<size_t>(comps) + static_cast<size_t>(k)) * bytes + (bytes - 1)];
            if (comps <= 2) { // grey, and grey with alpha
                // Alpha must be taken from the second channel before the next line overwrites that
                // channel with grey.
                c[3] = comps == 2 ? c[1] : 255;
                c[1] = c[2] = c[0];
            }
            std::memcpy(&tex->rgba[i * 4], c, 4);
        }
        slot = std::move(tex);
        return slot.get();
    };
    // One material is added per file entry, in file order, so a primitive's material number
    // indexes model->materials directly. A base colour texture that cannot be used fails the whole
    // model.
    for (const tinygltf::Material& gmat : gm.materials) {
        auto mat = std::make_unique<Material>();
        mat->SetName(name + "#" + gmat.name);
        const auto& f = gmat.pbrMetallicRoughness.baseColorFactor;
        // Alpha is passed on unconverted: it is coverage, not a colour, and has no sRGB curve.
        if (f.size() == 4)
            mat->SetColor("_BaseColor", Color(shown(f[0]), shown(f[1]), shown(f[2]), static_cast<float>(f[3])));
        if (gmat.emissiveFactor.size() == 3)
            mat->SetColor("_EmissionColor",
                          Color(shown(gmat.emissiveFactor[0]), shown(gmat.emissiveFactor[1]), shown(gmat.emissiveFactor[2])));
        // Only BLEND is drawn transparent; OPAQUE and MASK both become Lit.
        mat->SetShader(gmat.alphaMode == "BLEND" ? "Transparent" : "Lit");
        if (const int t = gmat.pbrMetallicRoughness.baseColorTexture.index; t >= 0) {
            std::string why;
            Texture2D* tex = imageTexture(t, why);
            if (!tex) {
                error = name + ": material '" + gmat.name + "': " + why;
                return nullptr;
            }
            mat->SetTexture("_BaseMap", tex);
        }
        model->materials.push_back(std::move(mat));
    }

    // Meshes: each triangle-list primitive becomes one library mesh.
    std::vector<std::vector<std::string>> meshNames(gm.meshes.size());
    // The names made for mesh `mi` are gathered in meshNames[mi], where the node walk looks them
    // up by the file's mesh number.
    for (size_t mi = 0; mi < gm.meshes.size(); ++mi) {
        const tinygltf::Mesh& mesh = gm.meshes[mi];
        for (size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
            const tinygltf::Primitive& prim = mesh.primitives[pi];
            const std::string where = name + ": mesh " + std::to_string(mi) + " primitive " + std::to_string(pi);
            // A mode of -1 means the file gave none, and glTF's default is triangles.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
                error = where + ": only triangle lists are drawn (mode " + std::to_string(prim.mode) + ")";
                return nullptr;
            }
            // An accessor number out of range counts as an absent attribute. That is an error for
            // POSITION, leads to flat shading for NORMAL and leaves the starting values for
            // TEXCOORD_0.
            auto attr = [&](const char* key) -> const tinygltf::Accessor* {
                auto it = prim.attributes.find(key);
                if (it == prim.attributes.end() || it->second < 0 ||
                    it->second >= static_cast<int>(gm.accessors.size()))
                    return nullptr;
                return &gm.accessors[static_cast<size_t>(it->second)];
            };
            const tinygltf::Accessor* pos = attr("POSITION");
            if (!pos) {
                error = where + ": no POSITION";
                return nullptr;
            }
            const tinygltf::Accessor* nrm = attr("NORMAL");
            const tinygltf::Accessor* uv = attr("TEXCOORD_0");
            // Counts come from the file: the last element must be there before room is made for them all.
            float last[3];
            // Checking the last element first keeps an absurd count from reserving huge amounts of
            // memory. The count > 0 test stops count - 1 from wrapping.
            if (pos->count > 0 && !ReadFloats(gm, *pos, pos->count - 1, last, 3)) {
                error = where + ": its " + std::to_string(pos->count) + " positions do not fit their buffer";
                return nullptr;
            }
            std::vector<MeshVertex> verts(pos->count);
            for (size_t i = 0; i < pos->count; ++i) {
                // Starting values for absent attributes. Without texture coordinates each vertex
                // ends up with (0, 1), because v is flipped below.
                float p[3], n[3] = {0, 0, 0}, t[2] = {0, 0};
                // Normals and coordinates have accessors of their own that may be shorter than the
                // positions, so each read is checked for every vertex.
                if (!ReadFloats(gm, *pos, i, p, 3) || (nrm && !ReadFloats(gm, *nrm, i, n, 3)) ||
                    (uv && !ReadFloats(gm, *uv, i, t, 2))) {
                    error = where + ": vertex " + std::to_string(i) + " lies outside its buffer";
                    return nullptr;
                }
                // glTF's texture places start at the image's top; ours at its bottom.
                verts[i] = {Mirror(Vec3{p[0], p[1], p[2]}), Mirror(Vec3{n[0], n[1], n[2]}), {t[0], 1.0f - t[1]}};
            }
            std::vector<uint32_t> idx;
            if (prim.indices >= 0) {
                if (prim.indices >= static_cast<int>(gm.accessors.size())) {
                    error = where + ": no accessor " + std::to_string(prim.indices) + " for its indices";
                    return nullptr;
                }
                const tinygltf::Accessor& ia = gm.accessors[static_cast<size_t>(prim.indices)];
                uint32_t lastIndex = 0;
                if (ia.count > 0 && !ReadIndex(gm, ia, ia.count - 1, lastIndex)) {
                    error = where + ": its " + std::to_string(ia.count) + " indices do not fit their buffer";
                    return nullptr;
                }
                idx.resize(ia.count);
                // Each index is checked against the vertex count here because the flat-shading
                // loop and the Mesh constructor use them unchecked.
                for (size_t i = 0; i < ia.count; ++i)
                    if (!ReadIndex(gm, ia, i, idx[i]) || idx[i] >= verts.size()) {
                        error = where + ": index " + std::to_string(i) + " is out of range";
                        return nullptr;
                    }
            } else {
                // Without an index accessor the vertices form triangles in the order they are
                // stored.
                idx.resize(verts.size());
                for (size_t i = 0; i < idx.size(); ++i)
                    idx[i] = static_cast<uint32_t>(i);
            }
            // Drops a trailing incomplete triangle, so 8 indices become 6. The loops below rely on
            // this when they touch i + 1 and i + 2.
            idx.resize(idx.size() - idx.size() % 3);
            // The mirror turns every triangle inside out: swap two corners back.
            for (size_t i = 0; i < idx.size(); i += 3)
                std::swap(idx[i + 1], idx[i + 2]);
            if (!nrm) {
                // No normals in the file: flat-shaded, each triangle its own corners.
                std::vector<MeshVertex> flat;
                // Flattening gives one vertex per index, so shared corners are split. It must come
                // after the mirror and the corner swap, because the normal is taken from the final
                // winding.
                flat.reserve(idx.size());
                for (size_t i = 0; i < idx.size(); i += 3) {
                    MeshVertex a = verts[idx[i]], b = verts[idx[i + 1]], c = verts[idx[i + 2]];
                    const Vec3 n = Vec3::Cross(b.position - a.position, c.position - a.position).Normalized();
                    a.normal = b.normal = c.normal = n;
                    flat.insert(flat.end(), {a, b, c});
                    // The old indices were used to copy the three corners just above, so they can
                    // now be overwritten with the corners' new places.
                    idx[i] = static_cast<uint32_t>(i);
                    idx[i + 1] = static_cast<uint32_t>(i + 1);
                    idx[i + 2] = static_cast<uint32_t>(i + 2);
                }
                verts = std::move(flat);
            }
            // The numbered name, such as "models/Miner.gltf#0/1" for the second primitive of the
            // first mesh, exists even when the mesh is unnamed. Nodes refer to this one, since
            // names in a file may repeat and a later mesh would replace an earlier one under the
            // same name.
            const std::string meshName = name + "#" + std::to_string(mi) + "/" + std::to_string(pi);
            const Material* material = prim.material >= 0 && prim.material < static_cast<int>(model->materials.size())
                                           ? model->materials[static_cast<size_t>(prim.material)].get()
                                           : nullptr;
            // Also by the mesh's name ("models/Miner.gltf#Head", "...#Head/1" for a later primitive),
            // so scene files can name the parts of a model file.
            if (!mesh.name.empty()) {
                // This mesh gets copies of the vertices and indices; the numbered one below moves
                // them away, so it has to come second.
                Mesh named(name + "#" + mesh.name + (pi ? "/" + std::to_string(pi) : ""), verts, idx);
                named.SetDefaultMaterial(material);
                MeshLibrary::Add(std::move(named));
            }
            Mesh made(meshName, std::move(verts), std::move(idx));
            made.SetDefaultMaterial(material);
            MeshLibrary::Add(std::move(made));
            meshNames[mi].push_back(meshName);
        }
    }

    // Nodes of the default scene, parents first.
    const int sceneIndex = gm.defaultScene >= 0 ? gm.defaultScene : 0;
    std::vector<int> roots;
    if (sceneIndex < static_cast<int>(gm.scenes.size()))
        roots = gm.scenes[static_cast<size_t>(sceneIndex)].nodes;
    else { // no scene: every node that is no other node's child
        // Child numbers out of range are skipped here; the walk below reports them when it reaches
        // their parent.
        std::vector<bool> child(gm.nodes.size(), false);
        for (const tinygltf::Node& n : gm.nodes)
            for (int c : n.children)
                if (c >= 0 && c < static_cast<int>(child.size()))
                    child[static_cast<size_t>(c)] = true;
        for (size_t i = 0; i < gm.nodes.size(); ++i)
            if (!child[i])
                roots.push_back(static_cast<int>(i));
    }
    // Refusing a second visit keeps a cycle from looping forever and leaves each node with one
    // parent.
    std::vector<bool> visited(gm.nodes.size(), false);
    std::vector<std::pair<int, int>> stack; // node, parent index in model->nodes
    // The stack hands out its last entry first, so roots are pushed in reverse to come out in file
    // order. Children are pushed the same way further down.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back({*it, -1});
    while (!stack.empty()) {
        auto [ni, parent] = stack.back();
        stack.pop_back();
        if (ni < 0 || ni >= static_cast<int>(gm.nodes.size()) || visited[static_cast<size_t>(ni)]) {
            error = name + ": node " + std::to_string(ni) + " is missing or listed twice";
            return nullptr;
        }
        visited[static_cast<size_t>(ni)] = true;
        const tinygltf::Node& gn = gm.nodes[static_cast<size_t>(ni)];
        ModelNode node;
        node.name = gn.name.empty() ? "Node " + std::to_string(ni) : gn.name;
        node.parent = parent;
        if (gn.matrix.size() == 16) {
            const auto& m = gn.matrix; // column-major
            const Vec3 c0{float(m[0]), float(m[1]), float(m[2])}, c1{float(m[4]), float(m[5]), float(m[6])},
                c2{float(m[8]), float(m[9]), float(m[10])};
            // The column lengths are the scale. Mirroring changes only signs, so they hold in both
            // axis systems.
            node.scale = {c0.Length(), c1.Length(), c2.Length()};
            // The last column is the translation. The axes below are divided by at least 1e-8, so
            // a scale of 0 does not divide by zero.
            node.position = Mirror(Vec3{float(m[12]), float(m[13]), float(m[14])});
            // The rotation from its unscaled axes.
            const Vec3 x = c0 / std::max(node.scale.x, 1e-8f), y = c1 / std::max(node.scale.y, 1e-8f),
                       z = c2 / std::max(node.scale.z, 1e-8f);
            // The trace picks the quaternion component that is large enough to divide by; each
            // branch makes s four times that component. The identity has trace 3, so s = 4 and w =
            // 1. A half turn about X has trace -1 and x.x largest, so s = 4 again and x = 1.
            const float trace = x.x + y.y + z.z;
            Quat q;
            if (trace > 0) {
                const float s = std::sqrt(trace + 1.0f) * 2;
                q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
            } else if (x.x > y.y && x.x > z.z) {
                const float s = std::sqrt(1.0f + x.x - y.y - z.z) * 2;
                q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
            } else if (y.y > z.z) {
                const float s = std::sqrt(1.0f + y.y - x.x - z.z) * 2;
                q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
            } else {
                const float s = std::sqrt(1.0f + z.z - x.x - y.y) * 2;
                q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
            }
            // The quaternion was worked out in glTF's axes and is mirrored only now; normalising
            // first removes rounding error left by the matrix.
            node.rotation = Mirror(q.Normalized());
        } else {
            // Parts the file leaves out keep ModelNode's own defaults.
            if (gn.translation.size() == 3)
                node.position = Mirror(Vec3{float(gn.translation[0]), float(gn.translation[1]), float(gn.translation[2])});
            if (gn.rotation.size() == 4)
                node.rotation = Mirror(Quat{float(gn.rotation[0]), float(gn.rotation[1]), float(gn.rotation[2]),
                                            float(gn.rotation[3])}
                                           .Normalized());
            if (gn.scale.size() == 3)
                node.scale = {float(gn.scale[0]), float(gn.scale[1]), float(gn.scale[2])};
        }
        // The node receives one name per primitive of its mesh. A mesh number out of range leaves
        // it without any.
        if (gn.mesh >= 0 && gn.mesh < static_cast<int>(meshNames.size()))
            node.meshes = meshNames[static_cast<size_t>(gn.mesh)];
        // The index is taken before the push, so it is the place this node is about to fill. A
        // parent therefore always stands before its children in model->nodes, which TemplateText
        // depends on.
        const int self = static_cast<int>(model->nodes.size());
        model->nodes.push_back(std::move(node));
        for (auto it = gn.children.rbegin(); it != gn.children.rend(); ++it)
            stack.push_back({*it, self});
    }
    return model;
}

// Writes the nodes as a flat JSON list of objects linked by parent ids, under one new root that
// bears `rootName`.
std::string Model::TemplateText(const std::string& rootName) const
{
    using nlohmann::json;
    json objects = json::array();
    objects.push_back({{"id", 1}, {"name", rootName}});
    // Id 1 is the root; nodes and the children that carry extra primitives follow.
    int64_t nextId = 2;
    // Ids do not follow from node positions, because extra primitives use some up. If node 0 has
    // two primitives it gets id 2 and the extra child 3, so node 1 gets 4; the table remembers
    // this.
    std::vector<int64_t> ids(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ModelNode& n = nodes[i];
        ids[i] = nextId++;
        // Parentless nodes hang under the root, id 1. Any other parent's id is already in the
        // table, since parents come earlier in the list.
        json o = {{"id", ids[i]},
                  {"name", n.name},
                  {"parent", n.parent < 0 ? 1 : ids[static_cast<size_t>(n.parent)]},
                  {"position", {n.position.x, n.position.y, n.position.z}},
                  {"rotation", {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w}},
                  {"scale", {n.scale.x, n.scale.y, n.scale.z}}};
        // The first primitive is drawn by the node's own object; a node without a mesh gets no
        // component and serves only as a transform.
        if (!n.meshes.empty())
            o["components"] = json::array({{{"class", "MeshRenderer"}, {"fields", {{"mesh", n.meshes[0]}}}}});
        // The node's object goes in before the children made for its other primitives. Those are
        // written without position, rotation or scale.
        objects.push_back(o);
        // A mesh of several primitives: the others on children of the node.
        for (size_t p = 1; p < n.meshes.size(); ++p)
            objects.push_back({{"id", nextId++},
                               {"name", n.name + " " + std::to_string(p)},
                               {"parent", ids[i]},
                               {"components",
                                json::array({{{"class", "MeshRenderer"}, {"fields", {{"mesh", n.meshes[p]}}}}})}});
    }
    // The doubled braces make nlohmann build an object with the key "objects" rather than a nested
    // array.
    return json({{"objects", objects}}).dump();
}

} // namespace engine
