#pragma once
// A screen button drawn as a raised slab: the body image lifted above its
// base with a drop shadow under it. Pressed, the body sinks onto its base
// and the shadow closes up; released, it rises again, each with its sound
// (when set) through the sound manager. The components in activeDependents
// are off while it is down. Not interactable, it is shown sunk and stays so
// through releases. The body's colour is authored; the centre's and the
// shadow's are derived from it.

#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "game/ui/UI3D_ButtonData.h"

class UI3D_Button : public engine::Button {
    ENGINE_OBJECT(UI3D_Button)
public:
    // The body's raised position, and (negated) the shadow's raised offset.
    engine::Vec2 GetDepth() const { return {0.0f, currentDepth}; }
    // The body's sunk position, and (negated) the shadow's sunk offset.
    engine::Vec2 GetReverseDepth() const { return {0.0f, ButtonData.buttonDepth - currentDepth}; }

    // Sets the interactable flag, then shows the button raised (interactable)
    // or sunk (not), silently.
    void UpdateInteractable(bool isInteractable);
    // Takes the authored depth again and shows the button raised.
    void Validate();

    // The colours of the centre and the shadow for a body colour.
    static engine::Color CenterColorFor(engine::Color base);
    static engine::Color ShadowColorFor(engine::Color base);

    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;

    void OnCreate() override;
    void OnFirstFrame() override;

    UI3D_ButtonData ButtonData;
    float currentDepth = 0.0f;

private:
    void Down(bool isPointer);
    void Up(bool isPointer);
};
