#pragma once
// A damped follow constraint: the constrained object follows the source's
// motion with a lag, as if hung from it on a soft spring, which makes chains
// of them sway.
//
// When the constraint first acts it records where the constrained object
// stands relative to the source (its rest offset) and relative to its own
// parent (its rest pose). From then on, every frame the rigid target is the
// source's placement carried by that offset, and the constrained object
// closes part of the gap to it: `dampPosition` and `dampRotation` are the
// share of the gap left after each 1/60 s (0 follows rigidly, 1 never
// catches up), so the sway looks the same at any frame rate. With
// `maintainAim` the object also leans along the line from the source to its
// lagging position, the way a hanging weight tilts. `weight` blends from the
// rigid target (0) to the full damped result (1).
//
// A constraint acts only while it is enabled and reached through an active
// layer of a RigBuilder (see RigBuilder); the frame evaluates rigs after the
// after-update steps.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class DampedTransform : public Component {
    ENGINE_OBJECT(DampedTransform)
public:
    // One frame of the constraint, `deltaTime` seconds long.
    void Evaluate(float deltaTime, float layerWeight);
    // Puts the constrained object back in its rest pose (a layer switched
    // off), and lets the damping start from there next time.
    void RestoreRest();
    bool IsBound() const { return bound; }

    void OnEnable() override { fresh = true; }

    Ref<SceneObject> constrainedObject; // the object that lags
    Ref<SceneObject> sourceObject;      // the object it hangs from
    float dampPosition = 0.5f;          // 0..1, share of the position gap kept per 1/60 s
    float dampRotation = 0.5f;          // 0..1, share of the rotation gap kept per 1/60 s
    bool maintainAim = true;            // lean along the line from the source
    float weight = 1.0f;                // 0..1

private:
    void Bind(Transform& source, Transform& constrained);

    bool bound = false;
    bool fresh = true; // start the damping from the rigid target
    bool warned = false;
    Vec3 offsetPosition;  // in the source's space
    Quat offsetRotation;  // source rotation -> constrained rotation
    Vec3 restLocalPosition;
    Quat restLocalRotation;
    Vec3 dampedPosition;
    Quat dampedRotation;
};

} // namespace engine
