/*
 * Moves the body image and the shadow between a raised and a sunk pose, and tints the centre and
 * shadow, once at creation, from the base colour by way of HSV. Pointer events and
 * UpdateInteractable end in Down or Up, whose flag tells a pointer action, which may play a sound,
 * from a silent change of pose. Both poses depend on currentDepth, which is 0 until OnFirstFrame
 * copies the authored depth.
 */
#include "game/ui/UI3D_Button.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "game/audio/SoundManager.h"

using namespace engine;

ENGINE_DEFINE_TYPE(UI3D_Button, Button)
{
    t.Field<&UI3D_Button::ButtonData>("ButtonData");
    t.Field<&UI3D_Button::currentDepth>("currentDepth").RunTime();
    t.Method<&UI3D_Button::Validate>("Validate");
}

namespace {
struct Hsv {
    float h, s, v;
};

// Black and greys have no hue: the guards on mx and d leave it at 0 and avoid dividing by zero.
Hsv ToHsv(Color c)
{
    const float mx = std::max({c.r, c.g, c.b});
    const float mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    Hsv out{0.0f, mx > 0.0f ? d / mx : 0.0f, mx};
    if (d > 0.0f) {
        float h;
        if (mx == c.r)
            h = std::fmod((c.g - c.b) / d, 6.0f);
        else if (mx == c.g)
            h = (c.b - c.r) / d + 2.0f;
        else
            h = (c.r - c.g) / d + 4.0f;
        // A red leaning to blue comes out negative and is wrapped: (1, 0, 0.5) gives -0.5, then
        // -0.083, then 0.917.
        h /= 6.0f;
        out.h = h < 0.0f ? h + 1.0f : h;
    }
    return out;
}

Color FromHsv(Hsv hsv)
{
    const float h = hsv.h * 6.0f;
    // The modulo sends a hue of exactly 1 back to sector 0, where red starts.
    const int i = static_cast<int>(std::floor(h)) % 6;
    const float f = h - std::floor(h);
    const float v = hsv.v, p = v * (1 - hsv.s), q = v * (1 - hsv.s * f), t = v * (1 - hsv.s * (1 - f));
    switch (i) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
    }
}
} // namespace

Color UI3D_Button::CenterColorFor(Color base)
{
    const Hsv hsv = ToHsv(base);
    return FromHsv({hsv.h, hsv.s * 0.75f, hsv.v});
}

// Red (1, 0, 0) gives a shadow of (0.8, 0, 0), against a centre of (1, 0.25, 0.25).
Color UI3D_Button::ShadowColorFor(Color base)
{
    const Hsv hsv = ToHsv(base);
    return FromHsv({hsv.h, 1.0f, hsv.v * 0.8f});
}

void UI3D_Button::OnCreate()
{
    Button::OnCreate();
    const Color base = ButtonData.baseColor;
    if (Image* body = ButtonData.bodyImage.Get())
        body->color = base;
    if (Image* center = ButtonData.centerImage.Get())
        center->color = CenterColorFor(base);
    if (Shadow* shadow = ButtonData.imageShadow.Get())
        shadow->effectColor = ShadowColorFor(base);
}

void UI3D_Button::OnFirstFrame()
{
    // Has to come first: with currentDepth still 0, a depth of 10 would put the raised pose at 0
    // and the sunk one at 10.
    currentDepth = ButtonData.buttonDepth;
    UpdateInteractable(interactable);
    Button::OnFirstFrame();
}

void UI3D_Button::UpdateInteractable(bool isInteractable)
{
    // Up returns early unless IsInteractable(), so the flag is set before the pose is chosen.
    SetInteractable(isInteractable);
    if (isInteractable)
        Up(false);
    else
        Down(false);
}

void UI3D_Button::Validate()
{
    currentDepth = ButtonData.buttonDepth;
    Up(false);
}

void UI3D_Button::OnPointerDown(const PointerEventData& data)
{
    Button::OnPointerDown(data);
    // The check is here and not in Down, because UpdateInteractable(false) needs Down to work on a
    // button that is no longer interactable.
    if (IsInteractable())
        Down(true);
}

void UI3D_Button::OnPointerUp(const PointerEventData& data)
{
    Button::OnPointerUp(data);
    Up(true);
}

void UI3D_Button::Down(bool isPointer)
{
    if (ButtonData.ignoreDown)
        return;
    const Vec2 sunk = GetReverseDepth();
    if (Image* body = ButtonData.bodyImage.Get())
        if (auto* rt = body->GetComponent<RectTransform>())
            rt->anchoredPosition = sunk;
    if (Shadow* shadow = ButtonData.imageShadow.Get())
        shadow->effectDistance = {0.0f, -sunk.y};
    for (const Ref<Component>& c : ButtonData.activeDependents)
        if (Component* dependent = c.Get())
            dependent->SetEnabled(false);
    if (ButtonData.pointerDownSound && isPointer)
        SoundManager::PlayOnce(ButtonData.pointerDownSound);
}

void UI3D_Button::Up(bool isPointer)
{
    if (!IsInteractable())
        return;
    const Vec2 raised = GetDepth();
    if (Image* body = ButtonData.bodyImage.Get())
        if (auto* rt = body->GetComponent<RectTransform>())
            rt->anchoredPosition = raised;
    if (Shadow* shadow = ButtonData.imageShadow.Get())
        shadow->effectDistance = {0.0f, -raised.y};
    for (const Ref<Component>& c : ButtonData.activeDependents)
        if (Component* dependent = c.Get())
            dependent->SetEnabled(true);
    if (ButtonData.pointerUpSound && isPointer)
        SoundManager::PlayOnce(ButtonData.pointerUpSound);
}
