#pragma once
// Base of what a canvas draws on an element (images, text labels): a colour
// and whether the element catches pointers. The UI layout asks each graphic
// for its quads.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;
class UiMesh;
struct Affine2;
struct Rect;

// How one pass over a graphic is drawn: itself, or a shadow of it.
struct GraphicPass {
    Vec2 offset;                // in the element's own units
    bool shadow = false;        // every quad in `shadowColor` (times its own alpha when `useAlpha`)
    Color shadowColor;
    bool useAlpha = true;
    float alpha = 1.0f;         // the canvas groups above
};

class Graphic : public Component {
    ENGINE_OBJECT(Graphic)
public:
    // The colour drawn: `color` times a state tint a control may set (a
    // pressed or disabled button) and the canvas groups' alpha.
    Color DrawnColor(float groupAlpha) const;
    virtual void Populate(UiMesh& mesh, const Rect& rect, const Affine2& toScreen, const GraphicPass& pass) = 0;

    Color color = Color::White(); // multiplies the sprite's own colours
    bool raycastTarget = true;    // takes pointer events (and blocks what is under it)
    Color stateTint = Color::White(); // run time: set by a button's transition

protected:
    Graphic() = default;
};

} // namespace engine
