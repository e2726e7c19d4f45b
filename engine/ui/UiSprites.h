#pragma once
// Where an image's sprite comes from, by name: "" is a plain rectangle,
// "UI/Rounded" and "UI/Circle" are built into the UI atlas, and any other
// name is an image file inside the content folder ("sprites/coin.png"),
// read once (stb_image) into a texture of its own. A file that cannot be
// read is logged once and drawn as a plain rectangle.

#include <cstdint>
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
    std::vector<uint8_t> rgba; // rows from the top
};

class UiSprites {
public:
    static UiSprites& Get();
    // Always gives something drawable (see above).
    SpriteInfo Find(std::string_view name);
    // File textures by index (1, 2, ...), for the renderer.
    const SpriteTexture* Texture(int index) const;

private:
    std::unordered_map<std::string, SpriteInfo> files;
    std::vector<SpriteTexture> textures;
};

} // namespace engine
