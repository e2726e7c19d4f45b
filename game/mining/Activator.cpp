/*
 * Colours a zone's border and title: both take the disabled colour at creation and later fade
 * together to the colour asked for. Either reference may be empty, and the other still works.
 */
#include "game/mining/Activator.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextLabel.h"

using namespace engine;

ENGINE_DEFINE_TYPE(Activator, engine::Component)
{
    t.Field<&Activator::border>("border");
    t.Field<&Activator::title>("title");
    t.Field<&Activator::disabledColor>("disabledColor");
    t.Field<&Activator::enabledColor>("enabledColor");
    t.Field<&Activator::tweenTime>("tweenTime");
    t.Field<&Activator::tweenEase>("tweenEase");
}

void Activator::OnCreate()
{
    // Written at once, without a fade, so that the first fade starts from the disabled colour
    // whatever the scene had stored.
    if (TextLabel* label = title.Get())
        label->color = disabledColor;
    if (SpriteRenderer* sprite = border.Get())
        sprite->color = disabledColor;
}

void Activator::ShiftColors(bool standing)
{
    const Color target = standing ? enabledColor : disabledColor;
    if (TextLabel* label = title.Get())
        Tweens::ColorTo(*label, target, tweenTime).SetEase(tweenEase);
    if (SpriteRenderer* sprite = border.Get())
        Tweens::ColorTo(*sprite, target, tweenTime).SetEase(tweenEase);
}
