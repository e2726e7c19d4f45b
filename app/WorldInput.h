#pragma once
// Delivers played-back input to the game. A named element is the first
// active scene object of that name in a loaded scene: a press calls its
// components' "OnPointerDown", a release their "OnPointerUp" (the UI's
// pointer handlers, found by reflection, so any control that has them can be
// driven). Screen points and keys go to `pointsAndKeys` when it is set.

#include <functional>

#include "InputScript.h"

namespace engine {
class SceneObject;
class World;
} // namespace engine

class WorldInput : public InputTarget {
public:
    explicit WorldInput(engine::World& world) : world(world) {}

    bool Press(const InputTargetSpec& target) override;
    bool Release(const InputTargetSpec& target) override;

    // The first active object of that name in a loaded scene, or null.
    engine::SceneObject* FindElement(const std::string& name) const;

    // Screen points and keys; without it they reach nothing (a warning names the line).
    std::function<bool(const InputTargetSpec& target, bool press)> pointsAndKeys;

private:
    bool Deliver(const InputTargetSpec& target, bool press);

    engine::World& world;
};

// Points and keys fed to the engine's input as the platform would feed a
// touch (the first finger) or a key. Script points count from the top left,
// the engine's from the bottom left of the screen as it is at that moment (a
// window may have been scaled to fit the desktop, or resized).
std::function<bool(const InputTargetSpec& target, bool press)> FeedEngineInput(engine::World& world);
