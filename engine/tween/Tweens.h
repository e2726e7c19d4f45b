#pragma once
// Shorthands that start tweens on the current world's tween engine.
//
// Every tween starts on its first step (the frame's tween stage), where it
// takes its start value from what it animates; the end values are the ones
// given here. Durations are seconds, or a speed for a speed-based tween.
// Transform tweens have the transform's scene object as their target, colour
// tweens the component; Kill(target) and Complete(target) find them by it.

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class Image;
class Object;
class SpriteRenderer;
class TextLabel;
class Transform;
class TweenSystem;

class Tweens {
public:
    // --- position (world or local); `snapping` rounds every value to whole units
    static Tween Move(Transform& transform, Vec3 end, float duration, bool snapping = false);
    static Tween LocalMove(Transform& transform, Vec3 end, float duration, bool snapping = false);
    // Moves to `end` (world) in `numJumps` hops, each rising `power` above the
    // straight line from the start.
    static Tween Jump(Transform& transform, Vec3 end, float power, int numJumps, float duration,
                      bool snapping = false);
    // Moves (world) from where the object is through `waypoints`, at a steady
    // speed along the path. `resolution` is the number of samples per segment
    // that a curved path is measured with; straight segments are exact.
    static Tween Path(Transform& transform, const std::vector<Vec3>& waypoints, float duration,
                      PathType type = PathType::Linear, PathMode mode = PathMode::Full3D, int resolution = 10);
    // The same for waypoints written in place, `{a, b}`: they go straight into
    // the pooled record, with no list made for them on the way.
    static Tween Path(Transform& transform, std::initializer_list<Vec3> waypoints, float duration,
                      PathType type = PathType::Linear, PathMode mode = PathMode::Full3D, int resolution = 10);

    // --- local scale
    static Tween Scale(Transform& transform, Vec3 end, float duration);
    static Tween Scale(Transform& transform, float end, float duration);

    // --- rotation to Euler angles in degrees (world, or local)
    static Tween Rotate(Transform& transform, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Shortest);
    static Tween LocalRotate(Transform& transform, Vec3 endEuler, float duration,
                             RotateMode mode = RotateMode::Shortest);
    // Turns to face `worldPoint` as seen from where the object is when the tween starts.
    static Tween LookAt(Transform& transform, Vec3 worldPoint, float duration, Vec3 up = Vec3::Up());
    // Shakes the local rotation around where it was and ends exactly there.
    // `strength`: the largest swing about each axis in degrees; `vibrato`:
    // swings per second; `randomness` (0 to 180 degrees): how far each swing's
    // direction strays from straight back; `fadeOut`: swings weaken to zero.
    static Tween ShakeRotation(Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true);

    // --- colour of a UI image, a sprite or a text label. Defined beside the
    // components (engine/ui/ColorTweens.cpp, engine/render/SpriteColorTween.cpp),
    // which register their colour kinds with the tween engine.
    static Tween ColorTo(Image& image, Color end, float duration);
    static Tween ColorTo(SpriteRenderer& sprite, Color end, float duration);
    static Tween ColorTo(TextLabel& label, Color end, float duration);

    // --- any value through a getter and a setter (no target unless SetTarget)
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
    static Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration);
    static Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);

    static Sequence NewSequence();

    // --- every tween
    // Kills every running tween and sequence (kept-alive ones too) without
    // completing them: no end values, no callbacks. With `complete`, each
    // first jumps to its end and runs its completion. Tweens that those
    // completions start live on. Returns how many were stopped.
    static int KillAll(bool complete = false);
    // Top-level tweens on `target` (tweens inside sequences are left to their sequence).
    static int Kill(const Object* target, bool complete = false);
    static int Kill(Transform& transform, bool complete = false);
    // Jumps those tweens to their ends; `withCallbacks` false runs no callback.
    // Kept-alive tweens that have completed are left as they are.
    static int Complete(const Object* target, bool withCallbacks = true);
    static int Complete(Transform& transform, bool withCallbacks = true);
    static bool IsTweening(const Object* target);
    static bool IsTweening(Transform& transform);

    // The current world's tween engine (made on first use).
    static TweenSystem& System();
};

} // namespace engine
