#pragma once
// Tells the player the stack on the miner's back is full (the mine zone gives
// him no more crystals until he sells): while the stack holds as many entries
// as it takes, `sign` (the "MAX" badge by the crystal counter) is shown, and
// popped in by its own PopoutOnEnable if it has one, and the crystal counter
// wears `fullColor`; as soon as there is room again the badge goes and the
// counter has its own colour back. It reads the stack every frame; the stack
// of a new gameplay scene takes over when it registers.

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/core/DependencyBehaviour.h"

namespace engine {
class SceneObject;
class TextLabel;
} // namespace engine
class Stacking;

class StackFullSign : public DependencyBehaviour {
    ENGINE_OBJECT(StackFullSign)
public:
    void OnCreate() override;
    void OnLateFrame() override;

    // Whether the badge is up.
    bool ShowsFull() const { return showsFull; }

    engine::Ref<Stacking> stacking; // dependency
    engine::Ref<engine::SceneObject> sign;
    engine::Ref<engine::TextLabel> counter;
    engine::Color fullColor{0.86f, 0.2f, 0.16f, 1.0f};

private:
    void Show(bool full);

    engine::Color counterColor; // the counter's own colour, taken at creation
    bool showsFull = false;
};
