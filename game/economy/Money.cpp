/*
 * Flies a touched bundle to the coin icon and then hands it back to its pool or destroys it.
 * OnFirstFrame finds the collider, camera and icon that the later steps use; the player's touch
 * starts MoveToUI, whose tween callbacks finish the work after the method has returned.
 */
#include "game/economy/Money.h"

#include "engine/camera/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/tween/Tweens.h"
#include "game/audio/Feedback.h"
#include "game/economy/ChangingArea.h"
#include "game/mining/Constants.h"
#include "game/ui/UiManager.h"

using namespace engine;

ENGINE_DEFINE_TYPE(Money, DependencyBehaviour)
{
    t.Field<&Money::dUiManager>("dUiManager").Dependency();
    t.Field<&Money::value>("value");
    t.Field<&Money::moneyIcon>("moneyIcon").Private().RunTime();
    t.Field<&Money::cam>("cam");
    t.Field<&Money::ease>("ease");
    t.Field<&Money::flyingDuration>("flyingDuration");
    t.Field<&Money::collider>("collider").Private().RunTime();
}

void Money::OnFirstFrame()
{
    collider = GetComponent<BoxCollider>();
    cam = Camera::Main();
    if (UiManager* ui = dUiManager.Get())
        moneyIcon = ui->coinPanel;
}

void Money::OnTriggerEnter(BoxCollider& other)
{
    if (!other.GetObject().CompareTag(Constants::Tags::Player))
        return;
    // Off before the flight, so the moving bundle cannot trigger a second pickup.
    if (BoxCollider* own = collider.Get())
        own->SetEnabled(false);
    Tweens::Kill(GetTransform());
    MoveToUI();
    Feedback::Vibrate();
}

void Money::MoveToUI()
{
    SceneObject* icon = moneyIcon.Get();
    Camera* view = cam.Get();
    Vec3 target = GetTransform().Position();
    if (icon && view) {
        const Vec3 screen = icon->GetTransform().Position();
        // ScreenToWorldPoint needs a depth; the bundle's own distance from the camera serves. With
        // no icon or camera the target stays the bundle's position, and the move still runs its
        // time and ends in the callback.
        const float depth = Vec3::Distance(GetTransform().Position(), view->GetTransform().Position());
        target = view->ScreenToWorldPoint({screen.x, screen.y, depth});
    }
    Ref<SceneObject> self = &GetObject();
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Move(GetTransform(), target, flyingDuration).OnComplete([self] {
        SceneObject* o = self.Get();
        if (!o)
            return;
        Money* bundle = o->GetComponent<Money>();
        ChangingArea* area = bundle ? bundle->home.Get() : nullptr;
        if (!area || !area->ReturnBundle(*bundle))
            Destroy(o);
    }));
    if (!icon)
        return;
    Ref<SceneObject> iconRef = icon;
    seq.Append(Tweens::Scale(icon->GetTransform(), 1.5f, 0.15f).SetEase(ease));
    seq.Join(Tweens::ShakeRotation(icon->GetTransform(), 0.4f, Vec3{5, 5, 5}, 5, 90.0f, true));
    // The shake outlasts the pop, so this runs 0.4 seconds after landing, when the bundle may
    // already be destroyed. The callback therefore holds copies and not this.
    const Ease back = ease;
    seq.OnComplete([iconRef, back] {
        if (SceneObject* o = iconRef.Get())
            Tweens::Scale(o->GetTransform(), 1.0f, 0.15f).SetEase(back);
    });
}
