#pragma once
// The tutorial's hovering arrow over a zone's indicator: it faces the camera,
// bobs one unit down and up again, and pulses the indicator's border in its
// own colour, both every `motionTime` seconds.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {
class SceneObject;
}
class Activator;
class UnifiedRenderer;

class Arrow : public engine::Component {
    ENGINE_OBJECT(Arrow)
public:
    static constexpr const char* COLOR_PROPERTY = "_BaseColor";

    void OnFirstFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

    float motionTime = 0.5f;                     // seconds of one bob and of one pulse
    engine::Ref<UnifiedRenderer> unifiedRenderer; // the arrow's own colour goes here
    engine::Ref<engine::SceneObject> cam;        // set by the tutorial
    engine::Color myColor = engine::Color::White();
    engine::Ref<Activator> activator;            // the zone pointed at; set by the tutorial
    engine::Tween activatorColor;                // the border's pulse

private:
    engine::Routine Appear();
    void SetColor();
    void LookAtCam();
    void Move();
};
