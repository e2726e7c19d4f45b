#pragma once
// What a tween animates, and how a module outside engine/tween teaches the
// tween engine to animate one of its own values.
//
// Contents
//   TweenKind          every kind of tween; each has one row in the table of
//                      kinds (TweenKinds.cpp) that captures its start value and
//                      applies a value
//   TweenColorAccess   how a colour kind reads and writes its target's colour
//   RegisterColorKind  called by the module that owns the component (engine/ui
//                      for images and text labels, engine/render for sprites),
//                      so that the tween engine needs none of their headers
//
// A colour kind whose module has not registered yet captures its end value as
// its start value and writes nothing.

#include <cstddef>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Object;

enum class TweenKind : uint8_t {
    Position,
    LocalPosition,
    Jump,
    Path,
    Scale,
    Rotate,
    LookAt,
    ShakeRotation,
    ImageColor,
    SpriteColor,
    TextColor,
    Value,    // any value through a getter and a setter
    Sequence,
    Callback, // a point on a sequence's timeline
    Interval, // a pause on a sequence's timeline
};
inline constexpr size_t TWEEN_KIND_COUNT = static_cast<size_t>(TweenKind::Interval) + 1;

struct TweenColorAccess {
    Color (*read)(const Object& target) = nullptr;
    void (*write)(Object& target, Color value) = nullptr;
};

// Gives a colour kind its access to the target's colour. Registering a kind
// again replaces the access; a kind that is not a colour kind is refused.
void RegisterColorKind(TweenKind kind, TweenColorAccess access);

} // namespace engine
