#pragma once
// A pressable control. A press on it (when interactable) holds it down until
// that pointer comes up; coming up over it again is a click, which raises
// `onClick` (authored targets, then listeners). Not interactable, or under a
// canvas group that is not, it still takes the pointer (nothing under it
// gets it) but neither presses nor clicks. `targetGraphic`, when set, is
// tinted by the state: normalColor, pressedColor or disabledColor.
// Subclasses extend the press and release callbacks, calling these first.

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;

class Button : public Component, public PointerHandler {
    ENGINE_OBJECT(Button)
public:
    // `interactable`, and every canvas group above allows it.
    bool IsInteractable() const;
    void SetInteractable(bool value);
    bool IsPressed() const { return pressed; }

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;
    // A press and a release over the button without a pointer (reflected as
    // "OnPointerDown" and "OnPointerUp", for input scripts): the same calls
    // a finger makes, and a release after a press clicks.
    void ScriptedPress();
    void ScriptedRelease();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    UiEvent onClick;

protected:
    void ApplyTint();
    bool pressed = false;
};

} // namespace engine
