#pragma once
// A UI element's rectangle, placed in its parent's rectangle:
// - anchorMin / anchorMax: the corners of the anchor area, as fractions of
//   the parent's rectangle (equal anchors: a point; apart: the element
//   stretches with its parent);
// - sizeDelta: the element's size minus the anchor area's size;
// - pivot: the point of the element (fractions of its own size) that
//   anchoredPosition places, relative to the anchors' pivot point, and that
//   rotation and scale turn around.
// The UI layout writes the pivot's place into the object's local position
// each frame, so the object's world position is its pivot in screen pixels
// (screen-space canvases). Moving the transform yourself (a tween) moves
// anchoredPosition with it.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0; // x, y: the bottom left corner
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const
    {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // False when the map flattens the plane (a zero scale).
    bool Inverse(Affine2& out) const;
};

class RectTransform : public Component {
    ENGINE_OBJECT(RectTransform)
public:
    // The element's rectangle in its own space (the pivot at the origin), as
    // of the last layout.
    const Rect& GetRect() const { return rect; }
    Vec2 Size() const { return {rect.width, rect.height}; }
    // From the element's own space to screen pixels, as of the last layout.
    const Affine2& ToScreen() const { return toScreen; }
    // Whether a screen point falls inside the rectangle as last laid out.
    bool ContainsScreenPoint(Vec2 screen) const;
    // The four corners in screen pixels: bottom left, top left, top right, bottom right.
    void GetScreenCorners(Vec2 out[4]) const;

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100.0f, 100.0f};

private:
    friend class UiSystem;
    Rect rect;
    Affine2 toScreen;
    Vec2 writtenPosition; // the local position the layout wrote last
    bool laidOut = false;
};

} // namespace engine
