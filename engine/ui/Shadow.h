#pragma once
// A drop shadow under the graphic on the same object: the graphic drawn
// again first, moved by `effectDistance` (canvas units) and in
// `effectColor` (times the graphic's own alpha when `useGraphicAlpha`).

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Shadow : public Component {
    ENGINE_OBJECT(Shadow)
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vec2 effectDistance{1.0f, -1.0f};
    bool useGraphicAlpha = true;
};

} // namespace engine
