#include "engine/ui/UiSprites.h"

#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/scene/AssetPaths.h"
#include "engine/ui/UiAtlas.h"

namespace engine {

namespace {
SpriteInfo FromAtlas(const AtlasRect& r, Vec4 border)
{
    const UiAtlas& atlas = UiAtlas::Get();
    SpriteInfo s;
    s.uv0 = atlas.Uv(static_cast<float>(r.x), static_cast<float>(r.y + r.h));
    s.uv1 = atlas.Uv(static_cast<float>(r.x + r.w), static_cast<float>(r.y));
    s.pixelSize = {static_cast<float>(r.w), static_cast<float>(r.h)};
    s.border = border;
    return s;
}
} // namespace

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
    const std::string key(name);
    if (auto it = files.find(key); it != files.end())
        return it->second;

    SpriteInfo info = FromAtlas(atlas.White(), {});
    std::string error;
    const auto path = AssetPaths::Resolve(name, error);
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = path.empty() ? nullptr : stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Warning("UI sprite \"" + key + "\" cannot be read: " +
                     (error.empty() ? std::string(stbi_failure_reason() ? stbi_failure_reason() : "unknown") : error) +
                     "; drawn as a plain rectangle");
    } else {
        SpriteTexture t;
        t.name = key;
        t.width = w;
        t.height = h;
        t.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        stbi_image_free(data);
        textures.push_back(std::move(t));
        info.texture = static_cast<int>(textures.size());
        info.uv0 = {0, 1};
        info.uv1 = {1, 0};
        info.pixelSize = {static_cast<float>(w), static_cast<float>(h)};
        info.border = {};
    }
    files.emplace(key, info);
    return info;
}

const SpriteTexture* UiSprites::Texture(int index) const
{
    return index >= 1 && index <= static_cast<int>(textures.size()) ? &textures[static_cast<size_t>(index - 1)]
                                                                     : nullptr;
}

} // namespace engine
