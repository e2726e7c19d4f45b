#pragma once
// Where an image's sprite comes from, by name: "" is a plain rectangle,
// "UI/Rounded" and "UI/Circle" are built into the UI atlas, and any other
// name is an image file inside the content folder ("sprites/coin.png"),
// read once (stb_image) into a texture of its own. Looking a file sprite up
// reads only what layout needs (its size and border); its pixels are decoded
// the first time its texture is read (drawn), so UI that is laid out but
// never drawn (a headless run) decodes no image. A file that cannot be read
// is logged once and drawn as a plain rectangle; one whose pixels cannot be
// decoded when drawn is logged and drawn white.
//
// A file sprite's nine-slice border sits beside it in a small JSON file of
// the same name with ".json" for the extension ("sprites/panel.png" ->
// "sprites/panel.json"): {"border": [left, bottom, right, top]}, in the
// image's pixels. No such file: no border. A border file that cannot be read,
// or whose border does not fit the image, is logged (file and fault) and the
// sprite has no border.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/SpriteInfo.h"

namespace engine {

struct SpriteTexture {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows from the top, once decoded
    std::string file;          // where the pixels are decoded from
    bool decoded = false;
};

class UiSprites {
public:
    static UiSprites& Get();
    // Always gives something drawable (see above).
    SpriteInfo Find(std::string_view name);
    // Looks a sprite up ahead of its first showing, so that showing it then
    // reads nothing: for names that content gives images in play (a shop's
    // icons). A name with no file behind it is left for the image that shows
    // it to report.
    void Prepare(std::string_view name);
    // File textures by index (1, 2, ...), for the renderer: decoded now if
    // they were not yet.
    const SpriteTexture* Texture(int index) const;
    // Reads a border file's text (see above) for an image of `width` x
    // `height`; false with `error` set when it is not a border that fits.
    static bool ParseBorder(std::string_view text, int width, int height, Vec4& border, std::string& error);

private:
    // Looked up by the name as given, without making a string of it (a
    // frame that lays out an image allocates nothing).
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, SpriteInfo, NameHash, std::equal_to<>> files;
    // Mutable: reading a texture decodes its pixels, which no one has seen yet.
    mutable std::vector<SpriteTexture> textures;
};

} // namespace engine
