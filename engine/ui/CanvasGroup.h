#pragma once
// Settings for an element and everything under it: an alpha that multiplies
// every graphic's (groups inside groups multiply), and whether the elements
// take pointer events (blocksRaycasts) and whether their controls work
// (interactable).

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
    ENGINE_OBJECT(CanvasGroup)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

} // namespace engine
