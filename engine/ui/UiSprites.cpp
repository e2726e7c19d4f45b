/*
 * Turns sprite names into what layout and drawing need. Find answers from the atlas or from a map
 * of earlier answers, and otherwise reads an image's header and border file and adds an undecoded
 * entry to the texture list. The entry's place in that list, counted from 1, is the number that
 * travels through the mesh to the renderer, which passes it to Texture to get the pixels.
 */
#include "engine/ui/UiSprites.h"

#include <stb_image.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/AssetPaths.h"
#include "engine/ui/UiAtlas.h"

namespace engine {

namespace {
SpriteInfo FromAtlas(const AtlasRect& r, Vec4 border)
{
    const UiAtlas& atlas = UiAtlas::Get();
    SpriteInfo s;
    s.texture = UiAtlas::TextureOf(r.page);
    // uv0 is the bottom left corner, and rows count from the top, so it takes y + h: a rect at y =
    // 10 with h = 20 has its bottom at row 30 and its top at row 10.
    s.uv0 = atlas.Uv(static_cast<float>(r.x), static_cast<float>(r.y + r.h));
    s.uv1 = atlas.Uv(static_cast<float>(r.x + r.w), static_cast<float>(r.y));
    s.pixelSize = {static_cast<float>(r.w), static_cast<float>(r.h)};
    s.border = border;
    return s;
}
// The border file beside an image: its path with the extension swapped for ".json".
std::filesystem::path BorderFile(const std::filesystem::path& image)
{
    std::filesystem::path p = image;
    return p.replace_extension(".json");
}
} // namespace

bool UiSprites::ParseBorder(std::string_view text, int width, int height, Vec4& border, std::string& error)
{
    // With exceptions turned off here, bad text gives a discarded value instead of a throw.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    const auto it = doc.is_object() ? doc.find("border") : doc.end();
    if (it == doc.end() || !it->is_array() || it->size() != 4) {
        error = "\"border\" must be a list of four numbers: left, bottom, right, top";
        return false;
    }
    // Checked as read, before any conversion: a number too large for a
    // float (1e300) is refused, not converted.
    double v[4];
    for (size_t i = 0; i < 4; ++i) {
        const nlohmann::json& e = (*it)[i];
        // The type is tested first because get<double>() throws on a string or a list.
        if (!e.is_number() || !std::isfinite(e.get<double>()) || e.get<double>() < 0) {
            error = "\"border\" entry " + std::to_string(i) + " is not a number of pixels (0 or more)";
            return false;
        }
        v[i] = e.get<double>();
    }
    // Opposite sides may meet but not overlap: on an image 32 wide, left 16 and right 16 pass,
    // while 17 and 16 are refused.
    if (v[0] + v[2] > width || v[1] + v[3] > height) {
        std::ostringstream shown;
        shown << "the border (" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3] << ") is larger than the "
              << width << " x " << height << " image";
        error = shown.str();
        return false;
    }
    // Written only once everything has passed, so after a failure the caller's border is as it
    // was.
    border = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
              static_cast<float>(v[3])};
    return true;
}

UiSprites& UiSprites::Get()
{
    static UiSprites sprites;
    return sprites;
}

SpriteInfo UiSprites::Find(std::string_view name)
{
    const UiAtlas& atlas = UiAtlas::Get();
    if (name.empty())
        return FromAtlas(atlas.White(), {});
    if (const BuiltinSprite* b = atlas.FindBuiltin(name))
        return FromAtlas(b->rect, b->border);
    // Failed files are in this map too, which is why each is logged only once.
    if (auto it = files.find(name); it != files.end())
        return it->second;
    const std::string key(name);

    // Starts as the plain rectangle, so a file that cannot be read still leaves a drawable answer
    // to store.
    SpriteInfo info = FromAtlas(atlas.White(), {});
    std::string error;
    const auto path = AssetPaths::Resolve(name, error);
    int w = 0, h = 0, channels = 0;
    // The header only: the pixels wait until the texture is first drawn.
    if (path.empty() || !stbi_info(path.string().c_str(), &w, &h, &channels) || w <= 0 || h <= 0) {
        Log::Error("UI sprite \"{}\" cannot be read: {}; drawn as a plain rectangle", key,
                     error.empty() ? std::string(stbi_failure_reason() ? stbi_failure_reason() : "unknown") : error);
    } else {
        SpriteTexture t;
        t.name = key;
        t.width = w;
        t.height = h;
        t.file = path.string();
        textures.push_back(std::move(t));
        // Taken after the push, so the first file gets 1, as Texture expects.
        info.texture = static_cast<int>(textures.size());
        // The rows are stored from the top, so v = 1 is the image's bottom edge.
        info.uv0 = {0, 1};
        info.uv1 = {1, 0};
        info.pixelSize = {static_cast<float>(w), static_cast<float>(h)};
        info.border = {};
        const std::filesystem::path sidecar = BorderFile(path);
        if (std::ifstream in{sidecar, std::ios::binary}) {
            std::stringstream text;
            text << in.rdbuf();
            std::string why;
            if (!ParseBorder(text.str(), w, h, info.border, why))
                Log::Warning("UI sprite border {}: {}; \"{}\" is drawn without a border", sidecar.string(), why, key);
        }
    }
    files.emplace(key, info);
    return info;
}

void UiSprites::Prepare(std::string_view name)
{
    if (name.empty() || UiAtlas::Get().FindBuiltin(name) || files.find(name) != files.end())
        return;
    std::string error;
    const auto path = AssetPaths::Resolve(name, error);
    std::error_code ec;
    // Find would log a missing file and remember it as a rectangle. Checking first leaves the name
    // unknown, so the first real lookup still reports it. The error code overload keeps a failed
    // check from throwing.
    if (!path.empty() && std::filesystem::is_regular_file(path, ec))
        Find(name);
}

// The pointer goes into the texture list, so it holds only until Find adds another file and the
// list may move.
const SpriteTexture* UiSprites::Texture(int index) const
{
    if (index < 1 || index > static_cast<int>(textures.size()))
        return nullptr;
    SpriteTexture& t = textures[static_cast<size_t>(index - 1)];
    if (t.decoded)
        return &t;
    // Set before trying, so a broken image is neither decoded nor logged again.
    t.decoded = true;
    const size_t bytes = static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which fits the four bytes a pixel counted
    // above.
    stbi_uc* data = stbi_load(t.file.c_str(), &w, &h, &channels, 4);
    // The copy below takes the number of bytes from the header's size, so an image that has
    // changed size since must not reach it.
    if (data && w == t.width && h == t.height) {
        t.rgba.assign(data, data + bytes);
    } else {
        // Laid out at the size its header gave: keep that, in white.
        Log::Error("UI sprite \"{}\" cannot be decoded: {}; drawn white", t.name,
                     data ? std::string("its size changed") : std::string(stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
        t.rgba.assign(bytes, 255);
    }
    stbi_image_free(data);
    return &t;
}

} // namespace engine
