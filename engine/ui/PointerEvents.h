#pragma once
// What the UI's event handling tells the element under a pointer. A
// component takes pointer events by deriving from PointerHandler as well as
// from its component base; the handler nearest to the pointed element (on it,
// or on a parent) gets them.

#include "engine/core/Math.h"

namespace engine {

struct PointerEventData {
    int pointerId = 0;      // Input::MOUSE or a finger's id
    Vec2 position;          // screen pixels, (0, 0) bottom left
    Vec2 pressPosition;
    // A release that came from the app going away (no click follows).
    bool cancelled = false;
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // A pointer went down on the element.
    virtual void OnPointerDown(const PointerEventData&) {}
    // The pointer that went down on the element came up, wherever it is now.
    virtual void OnPointerUp(const PointerEventData&) {}
    // It came up over the same element it went down on.
    virtual void OnPointerClick(const PointerEventData&) {}
};

} // namespace engine
