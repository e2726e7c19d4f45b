/*
 * Registers the layout fields and answers screen-space questions from the rectangle and map that
 * the last layout stored.
 */
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_DEFINE_TYPE(RectTransform, Component)
{
    t.Field<&RectTransform::anchorMin>("anchorMin");
    t.Field<&RectTransform::anchorMax>("anchorMax");
    t.Field<&RectTransform::pivot>("pivot");
    t.Field<&RectTransform::anchoredPosition>("anchoredPosition");
    t.Field<&RectTransform::sizeDelta>("sizeDelta");
}

bool Affine2::Inverse(Affine2& out) const
{
    const float det = a * d - b * c;
    // A near-zero determinant has no usable inverse; `out` is then left untouched.
    if (det > -1e-12f && det < 1e-12f)
        return false;
    const float inv = 1.0f / det;
    // `out` must not be this map, since its members are written while ours are still read. Scale 2
    // with tx 10 inverts to scale 0.5 with tx -5.
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const
{
    Affine2 inv;
    // Tests in the element's own space, so rotated elements work; before the first layout nothing
    // is hit.
    return laidOut && toScreen.Inverse(inv) && rect.Contains(inv.Apply(screen));
}

void RectTransform::GetScreenCorners(Vec2 out[4]) const
{
    out[0] = toScreen.Apply({rect.x, rect.y});
    out[1] = toScreen.Apply({rect.x, rect.y + rect.height});
    out[2] = toScreen.Apply({rect.x + rect.width, rect.y + rect.height});
    out[3] = toScreen.Apply({rect.x + rect.width, rect.y});
}

} // namespace engine
