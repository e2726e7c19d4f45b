#include "game/tutorial/MovementTutorial.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

using namespace engine;

ENGINE_DEFINE_TYPE(MovementTutorial, engine::Component)
{
    t.Field<&MovementTutorial::pressedSprite>("pressedSprite");
    t.Field<&MovementTutorial::handSprite>("handSprite");
    t.Field<&MovementTutorial::tapImage>("tapImage");
    t.Field<&MovementTutorial::targetPoint>("targetPoint");
    t.Field<&MovementTutorial::handParent>("handParent");
    t.Field<&MovementTutorial::tweenSpeed>("tweenSpeed");
    t.Field<&MovementTutorial::rotationSpeed>("rotationSpeed");
    t.Field<&MovementTutorial::moveEase>("moveEase");
    t.Field<&MovementTutorial::rotEase>("rotEase");
    t.Field<&MovementTutorial::moveTween>("moveTween");
    t.Method<&MovementTutorial::LaunchMovementTutorial>("LaunchMovementTutorial");
    t.Method<&MovementTutorial::StopMovementTutorial>("StopMovementTutorial");
}

void MovementTutorial::LaunchMovementTutorial() { PlayTapSequence(); }

void MovementTutorial::StopMovementTutorial() { moveTween.Kill(); }

void MovementTutorial::PlayTapSequence()
{
    SceneObject* hand = handParent.Get();
    SceneObject* target = targetPoint.Get();
    if (!hand || !target)
        return;
    moveTween.Kill();
    Ref<MovementTutorial> self(this);
    moveTween = Tweens::Move(hand->GetTransform(), target->GetTransform().Position(), tweenSpeed)
                    .SetSpeedBased()
                    .SetEase(moveEase)
                    .SetOwner(this)
                    .OnComplete([self] {
                        if (MovementTutorial* tutorial = self.Get())
                            tutorial->StartRoutine(tutorial->RotateTap(true));
                    });
}

Routine MovementTutorial::RotateTap(bool forward)
{
    for (;;) {
        SceneObject* hand = handParent.Get();
        if (!hand)
            co_return;
        const Vec3 target = hand->GetTransform().EulerAngles() + Vec3{0.0f, 0.0f, forward ? TAP_ANGLE : -TAP_ANGLE};
        // Each turn is kept alive so that its completion can be waited on;
        // the finished one is let go before the next starts, or every tap
        // would hold a tween for the rest of the run.
        moveTween.Kill();
        const Tween turn = Tweens::Rotate(hand->GetTransform(), target, rotationSpeed)
                               .SetSpeedBased()
                               .SetEase(rotEase)
                               .SetAutoKill(false)
                               .SetOwner(this)
                               .OnStart([this] { ShowSprite(handSprite); });
        moveTween = turn;
        // Killed from outside (the miner ran), the tween never completes and
        // the loop stays here until the component goes.
        const auto turned = [this, turn] { return moveTween == turn && turn.IsComplete(); };
        co_await WaitUntil{turned};
        if (forward) {
            ShowSprite(pressedSprite);
            co_await WaitSeconds{PRESSED_SECONDS};
            // Stopped while the hand was down: no further tap.
            if (!moveTween.IsActive())
                co_return;
        }
        forward = !forward;
    }
}

void MovementTutorial::ShowSprite(const std::string& sprite)
{
    if (Image* image = tapImage.Get())
        image->sprite = sprite;
}
