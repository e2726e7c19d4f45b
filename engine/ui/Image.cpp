/*
 * Turns an image into textured quads, for itself or for its shadow. Populate settles the colour,
 * refreshes the cached sprite if its name changed, then emits one quad (Simple, Filled) or up to
 * nine (Sliced). Geometry is built in the element's own space, and Quad maps the corners to the
 * screen.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiSprites.h"

namespace engine {

template <>
struct EnumInfo<ImageType> {
    static constexpr EnumEntry entries[] = {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}};
};

ENGINE_DEFINE_TYPE(Image, Graphic)
{
    t.Field<&Image::sprite>("sprite");
    t.Field<&Image::type>("type");
    t.Field<&Image::border>("border");
    t.Field<&Image::borderScale>("borderScale");
    t.Field<&Image::fillAmount>("fillAmount");
}

namespace {
void Quad(UiMesh& mesh, int texture, const Affine2& m, float x0, float y0, float x1, float y1, Vec2 uv0, Vec2 uv1,
          uint32_t color)
{
    // Drops empty pieces, such as a fill of 0 or a slice whose border side is 0.
    if (x1 <= x0 || y1 <= y0)
        return;
    const Vec2 corners[4] = {m.Apply({x0, y0}), m.Apply({x0, y1}), m.Apply({x1, y1}), m.Apply({x1, y0})};
    mesh.AddQuad(texture, corners, uv0, uv1, color, 0.0f);
}
} // namespace

void Image::LookUpSprite()
{
    // Room for the sprite names content writes, so that a sprite changed in
    // play ("sprites/ui/pickaxe_diamond.png") is remembered without allocating.
    constexpr size_t NAME_ROOM = 63;
    // Reserving first lets the assignment below reuse the buffer for names up to the reserved
    // length.
    spriteLooked.reserve(std::max(sprite.size(), NAME_ROOM));
    spriteInfo = UiSprites::Get().Find(sprite);
    spriteLooked = sprite;
    spriteKnown = true;
}

void Image::OnAfterDeserialize()
{
    Graphic::OnAfterDeserialize();
    LookUpSprite();
}

// The result is dropped: this call is only for the lookup's effect, and the image's own cache
// stays unset.
void Image::OnPreload() { UiSprites::Get().Find(sprite); }

void Image::Populate(UiMesh& mesh, const Rect& r, const Affine2& m, const GraphicPass& pass)
{
    Color c = DrawnColor(pass.alpha);
    // A shadow with useAlpha fades with the graphic: shadow alpha 0.5 over a drawn alpha of 0.8
    // gives 0.4. Otherwise only the groups' alpha scales it.
    if (pass.shadow)
        c = {pass.shadowColor.r, pass.shadowColor.g, pass.shadowColor.b,
             pass.shadowColor.a * (pass.useAlpha ? c.a : pass.alpha)};
    if (c.a <= 0.0f)
        return;
    const uint32_t packed = PackColor(c);
    if (!spriteKnown || spriteLooked != sprite)
        LookUpSprite();
    const SpriteInfo& s = spriteInfo;
    const float x = r.x + pass.offset.x;
    const float y = r.y + pass.offset.y;

    if (type == ImageType::Filled) {
        // Width and u range shrink together, so the sprite is cut off rather than squeezed: 0.25
        // of a 200 wide image draws 50 units with the sprite's left quarter.
        const float f = std::clamp(fillAmount, 0.0f, 1.0f);
        const Vec2 uv1{s.uv0.x + (s.uv1.x - s.uv0.x) * f, s.uv1.y};
        Quad(mesh, s.texture, m, x, y, x + r.width * f, y + r.height, s.uv0, uv1, packed);
        return;
    }
    const Vec4 b = border == Vec4{} ? s.border : border;
    if (type != ImageType::Sliced || b == Vec4{}) {
        Quad(mesh, s.texture, m, x, y, x + r.width, y + r.height, s.uv0, s.uv1, packed);
        return;
    }

    // Nine slices: the border keeps its size; a rectangle too small for it
    // shrinks the border evenly rather than letting the corners overlap.
    float l = b.x * borderScale, bo = b.y * borderScale, ri = b.z * borderScale, t = b.w * borderScale;
    // Left and right 12 in a width of 16 give k = 2/3, so both become 8 and the middle column
    // vanishes.
    if (l + ri > r.width && l + ri > 0) {
        const float k = r.width / (l + ri);
        l *= k;
        ri *= k;
    }
    if (bo + t > r.height && bo + t > 0) {
        const float k = r.height / (bo + t);
        bo *= k;
        t *= k;
    }
    const float xs[4] = {x, x + l, x + r.width - ri, x + r.width};
    const float ys[4] = {y, y + bo, y + r.height - t, y + r.height};
    // Texture coordinates per sprite pixel. The cuts below use the unscaled border, so borderScale
    // and shrinking change the drawn size but not the part of the sprite shown.
    const float du = (s.uv1.x - s.uv0.x) / s.pixelSize.x;
    const float dv = (s.uv1.y - s.uv0.y) / s.pixelSize.y;
    const float us[4] = {s.uv0.x, s.uv0.x + b.x * du, s.uv1.x - b.z * du, s.uv1.x};
    const float vs[4] = {s.uv0.y, s.uv0.y + b.y * dv, s.uv1.y - b.w * dv, s.uv1.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            Quad(mesh, s.texture, m, xs[i], ys[j], xs[i + 1], ys[j + 1], {us[i], vs[j]}, {us[i + 1], vs[j + 1]},
                 packed);
}

} // namespace engine
