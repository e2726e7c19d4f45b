#pragma once
// The tapping hand of the first tutorial panel: it moves onto the movement
// button, then turns 60 degrees onto it, shows the pressed hand for half a
// second, turns back and taps again until its tween is killed.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class Image;
class SceneObject;
} // namespace engine

class MovementTutorial : public engine::Component {
    ENGINE_OBJECT(MovementTutorial)
public:
    static constexpr float TAP_ANGLE = 60.0f;      // degrees about z onto the button
    static constexpr float PRESSED_SECONDS = 0.5f; // the pressed hand shows this long

    void LaunchMovementTutorial();
    // Kills the hand's tween: the tapping loop waits on it for ever and stops.
    void StopMovementTutorial();
    // Moves the hand to `targetPoint`, then starts tapping.
    void PlayTapSequence();

    std::string pressedSprite;                 // the hand pressing
    std::string handSprite;                    // the hand lifted
    engine::Ref<engine::Image> tapImage;       // shows the hand
    engine::Ref<engine::SceneObject> targetPoint; // where the hand goes (the button)
    engine::Ref<engine::SceneObject> handParent;  // what moves and turns
    float tweenSpeed = 500.0f;                 // units per second
    float rotationSpeed = 180.0f;              // degrees per second
    engine::Ease moveEase = engine::Ease::OutQuad;
    engine::Ease rotEase = engine::Ease::InOutQuad;
    engine::Tween moveTween;                   // the hand's current tween

private:
    engine::Routine RotateTap(bool forward);
    void ShowSprite(const std::string& sprite);
};
