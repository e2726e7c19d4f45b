/*
 * Turns pointer and scripted presses into a held state, a tint and clicks. The press and release
 * callbacks change `pressed` and then call ApplyTint, which derives the colour from the current
 * state. OnLateFrame derives it again, so a change to a public field or to a canvas group above
 * also reaches the graphic.
 */
#include "engine/ui/Button.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

ENGINE_DEFINE_TYPE(Button, Component)
{
    t.Field<&Button::interactable>("interactable");
    t.Field<&Button::targetGraphic>("targetGraphic");
    t.Field<&Button::normalColor>("normalColor");
    t.Field<&Button::pressedColor>("pressedColor");
    t.Field<&Button::disabledColor>("disabledColor");
    t.Field<&Button::onClick>("onClick");
    t.Field<&Button::pressed>("pressed").Protected().RunTime();
    t.Method<&Button::ScriptedPress>("OnPointerDown");
    t.Method<&Button::ScriptedRelease>("OnPointerUp");
}

bool Button::IsInteractable() const
{
    if (!interactable)
        return false;
    // The walk starts at the button's own object, and a disabled group blocks nothing.
    for (const Transform* t = &GetObject().GetTransform(); t; t = t->Parent())
        if (const CanvasGroup* g = t->GetObject().GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable)
            return false;
    return true;
}

void Button::SetInteractable(bool value)
{
    interactable = value;
    // Dropping the press means a later ScriptedRelease does not click.
    if (!value)
        pressed = false;
    ApplyTint();
}

void Button::OnCreate()
{
    // Trims the final character of the report; the emptiness test keeps size() - 1 from wrapping.
    if (const std::string problems = onClick.Check(); !problems.empty())
        Log::Warning(this, "{}", problems.substr(0, problems.size() - 1));
}

void Button::OnEnable() { ApplyTint(); }

void Button::OnDisable() { pressed = false; }

void Button::OnLateFrame() { ApplyTint(); }

void Button::ApplyTint()
{
    Graphic* g = targetGraphic.Get();
    if (!g)
        return;
    // Not being interactable wins over being pressed.
    g->stateTint = !IsInteractable() ? disabledColor : (pressed ? pressedColor : normalColor);
}

void Button::OnPointerDown(const PointerEventData&)
{
    if (!IsInteractable())
        return;
    pressed = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&)
{
    pressed = false;
    ApplyTint();
}

void Button::ScriptedPress() { OnPointerDown(PointerEventData{}); }

void Button::ScriptedRelease()
{
    // Read first, because OnPointerUp clears it.
    const bool wasPressed = pressed;
    const PointerEventData data{};
    OnPointerUp(data);
    if (wasPressed)
        OnPointerClick(data);
}

void Button::OnPointerClick(const PointerEventData&)
{
    if (IsInteractable() && IsActiveAndEnabled())
        onClick.Invoke(*this);
}

} // namespace engine
