#pragma once
// A zone's indicator: its floor border and title fade between a disabled and
// an enabled colour as the miner comes and goes.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace engine {
class SpriteRenderer;
class TextLabel;
} // namespace engine

class Activator : public engine::Component {
    ENGINE_OBJECT(Activator)
public:
    // Fades border and title to the enabled (standing) or disabled colour.
    // Earlier fades are not stopped: two quick calls leave two fades running.
    void ShiftColors(bool standing);

    void OnCreate() override;

    engine::Ref<engine::SpriteRenderer> border; // the zone's floor border
    engine::Ref<engine::TextLabel> title;       // the zone's title
    engine::Color disabledColor = engine::Color::White();
    engine::Color enabledColor = engine::Color::White();
    float tweenTime = 0.25f;                    // seconds of a fade
    engine::Ease tweenEase = engine::Ease::Linear;
};
