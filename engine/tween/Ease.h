/*
 * Turns linear progress into eased progress with stateless inline functions, so calls need no
 * setup or order. Evaluate maps an Ease value to its curve; code that knows the curve can call it
 * directly. In curves start slowly, Out curves mirror them, and InOut curves run an In half up to
 * 0.5 and an Out half from there. The EnumInfo table pairs each enumerator with a name and number,
 * so the enum, the table and the switch in Evaluate have to change together.
 */
#pragma once
// Easing curves: pure functions from a progress t in [0, 1] to an eased
// progress, 0 at t = 0 and 1 at t = 1 (Back and Elastic leave [0, 1] on the
// way). The tween engine evaluates them every step; tests call them directly.
//
// The default ease of a tween that sets none is OutQuad (DEFAULT_EASE).

#include <cmath>
#include <cstdint>

#include "engine/core/TypeInfo.h"

namespace engine {

// Values are implicit and count from 0, so inserting one in the middle renumbers the rest and
// breaks the match with EnumInfo. TweenRecord stores the value in a uint8_t, which limits it to
// 255.
enum class Ease : int32_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;
// How far Back eases pull past their ends when no overshoot is given (about 10%).
inline constexpr float DEFAULT_OVERSHOOT = 1.70158f;

template <>
struct EnumInfo<Ease> {
    // The numbers are written by hand and must equal the enumerators' values, for example OutBack
    // is 26 in both.
    static constexpr EnumEntry entries[] = {
        {"Linear", 0},
        {"InSine", 1}, {"OutSine", 2}, {"InOutSine", 3},
        {"InQuad", 4}, {"OutQuad", 5}, {"InOutQuad", 6},
        {"InCubic", 7}, {"OutCubic", 8}, {"InOutCubic", 9},
        {"InQuart", 10}, {"OutQuart", 11}, {"InOutQuart", 12},
        {"InQuint", 13}, {"OutQuint", 14}, {"InOutQuint", 15},
        {"InExpo", 16}, {"OutExpo", 17}, {"InOutExpo", 18},
        {"InCirc", 19}, {"OutCirc", 20}, {"InOutCirc", 21},
        {"InElastic", 22}, {"OutElastic", 23}, {"InOutElastic", 24},
        {"InBack", 25}, {"OutBack", 26}, {"InOutBack", 27},
        {"InBounce", 28}, {"OutBounce", 29}, {"InOutBounce", 30},
    };
};

namespace Easing {

inline constexpr float HALF_PI = 1.57079632679489661923f;
inline constexpr float EASE_PI = 3.14159265358979323846f;

inline float Linear(float t) { return t; }

inline float InSine(float t) { return 1.0f - std::cos(t * HALF_PI); }
inline float OutSine(float t) { return std::sin(t * HALF_PI); }
// Half a cosine wave, flipped and scaled to 0..1: t = 0.25 gives (1 - 0.7071) / 2, about 0.146.
inline float InOutSine(float t) { return -(std::cos(EASE_PI * t) - 1.0f) * 0.5f; }

inline float InQuad(float t) { return t * t; }
// The mirror of InQuad, 1 - In(1 - t); the other Out power curves follow the same pattern.
inline float OutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
inline float InOutQuad(float t)
{
    if (t < 0.5f)
        return 2.0f * t * t;
    // u falls from 1 to 0 over the second half. Both branches give 0.5 at t = 0.5, so there is no
    // jump; t = 0.75 gives u = 0.5 and 1 - 0.125 = 0.875.
    const float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * 0.5f;
}

inline float InCubic(float t) { return t * t * t; }
inline float OutCubic(float t)
{
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}
inline float InOutCubic(float t)
{
    // The factor 4 makes this half end at 0.5, since 4 * 0.125 = 0.5. Quart and Quint need 8 and
    // 16 for the same reason.
    if (t < 0.5f)
        return 4.0f * t * t * t;
    const float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * u * 0.5f;
}

inline float InQuart(float t) { return t * t * t * t; }
inline float OutQuart(float t)
{
    const float u = 1.0f - t;
    return 1.0f - u * u * u * u;
}
inline float InOutQuart(float t)
{
    if (t < 0.5f)
        return 8.0f * t * t * t * t;
    const float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * u * u * 0.5f;
}

inline float InQuint(float t) { return t * t * t * t * t; }
inline float OutQuint(float t)
{
    const float u = 1.0f - t;
    return 1.0f - u * u * u * u * u;
}
inline float InOutQuint(float t)
{
    if (t < 0.5f)
        return 16.0f * t * t * t * t * t;
    const float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * u * u * u * 0.5f;
}

// The exponential curves are pinned at their ends: 2^-10 is not quite zero.
inline float InExpo(float t) { return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f); }
// Without the pin, t = 1 would give 1 - 2^-10, about 0.999, and the tween would stop just short of
// its end value.
inline float OutExpo(float t) { return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t); }
inline float InOutExpo(float t)
{
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    // Both exponents are 0 at t = 0.5, so the halves meet at 0.5.
    return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
}

// fmax keeps the root's argument from going negative when t lands slightly past 1, which would
// give NaN.
inline float InCirc(float t) { return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t)); }
inline float OutCirc(float t) { return std::sqrt(std::fmax(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f))); }
inline float InOutCirc(float t)
{
    if (t < 0.5f)
        return (1.0f - std::sqrt(std::fmax(0.0f, 1.0f - 4.0f * t * t))) * 0.5f;
    const float u = -2.0f * t + 2.0f;
    return (std::sqrt(std::fmax(0.0f, 1.0f - u * u)) + 1.0f) * 0.5f;
}

// Amplitude 1 and a period of a third of the tween (half-tween curves: 0.45).
inline float InElastic(float t)
{
    // Returns exact ends, as the formula leaves a small remainder at t = 0; progress outside the
    // range is held at 0 or 1.
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    constexpr float c4 = 2.0f * EASE_PI / 3.0f;
    return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c4);
}
inline float OutElastic(float t)
{
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    constexpr float c4 = 2.0f * EASE_PI / 3.0f;
    // The phase shift of 0.75 puts the sine at -1 when t = 0, so the curve starts from 0, then
    // swings around 1 as the exponential shrinks.
    return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * c4) + 1.0f;
}
inline float InOutElastic(float t)
{
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    constexpr float c5 = 2.0f * EASE_PI / 4.5f;
    // At t = 0.5 the angle is -1.125 * c5 = -pi/2, so s is -1 and both branches below give 0.5.
    const float s = std::sin((20.0f * t - 11.125f) * c5);
    return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) * s) * 0.5f : std::exp2(-20.0f * t + 10.0f) * s * 0.5f + 1.0f;
}

inline float InBack(float t, float overshoot = DEFAULT_OVERSHOOT)
{
    // At t = 1 this is (overshoot + 1) - overshoot = 1 for any overshoot. The default dips to
    // about -0.1 near t = 0.42, and 0 gives InCubic.
    return (overshoot + 1.0f) * t * t * t - overshoot * t * t;
}
inline float OutBack(float t, float overshoot = DEFAULT_OVERSHOOT)
{
    const float u = t - 1.0f;
    return 1.0f + (overshoot + 1.0f) * u * u * u + overshoot * u * u;
}
inline float InOutBack(float t, float overshoot = DEFAULT_OVERSHOOT)
{
    const float s = overshoot * 1.525f;
    if (t < 0.5f) {
        const float u = 2.0f * t;
        return u * u * ((s + 1.0f) * u - s) * 0.5f;
    }
    const float u = 2.0f * t - 2.0f;
    // u runs from -1 to 0 here. At t = 0.5 both halves give 0.5 whatever s is, so changing the
    // overshoot cannot cause a jump.
    return (u * u * ((s + 1.0f) * u + s) + 2.0f) * 0.5f;
}

// Four parabolas with the same steepness, each reaching 1 where the next begins. n1 is d1 squared,
// so the first hits 1 at t = 1 / d1.
inline float OutBounce(float t)
{
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1)
        return n1 * t * t;
    if (t < 2.0f / d1) {
        // Centres t on this arc's lowest point, where the value is 0.75. At its edges t is 0.5 /
        // d1 away, which adds 0.25 and gives 1; the later arcs work alike with smaller dips.
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}
inline float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }
inline float InOutBounce(float t)
{
    // Each half rescales t so that OutBounce still receives 0..1; t = 0.25 reads OutBounce(0.5) =
    // 0.765625 and returns about 0.117.
    return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
}

// `overshoot` is read by the Back family only.
inline float Evaluate(Ease ease, float t, float overshoot = DEFAULT_OVERSHOOT)
{
    // There is no default label, so compilers that check enum switches can report a missing curve;
    // unknown values drop to the return below.
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return InSine(t);
    case Ease::OutSine: return OutSine(t);
    case Ease::InOutSine: return InOutSine(t);
    case Ease::InQuad: return InQuad(t);
    case Ease::OutQuad: return OutQuad(t);
    case Ease::InOutQuad: return InOutQuad(t);
    case Ease::InCubic: return InCubic(t);
    case Ease::OutCubic: return OutCubic(t);
    case Ease::InOutCubic: return InOutCubic(t);
    case Ease::InQuart: return InQuart(t);
    case Ease::OutQuart: return OutQuart(t);
    case Ease::InOutQuart: return InOutQuart(t);
    case Ease::InQuint: return InQuint(t);
    case Ease::OutQuint: return OutQuint(t);
    case Ease::InOutQuint: return InOutQuint(t);
    case Ease::InExpo: return InExpo(t);
    case Ease::OutExpo: return OutExpo(t);
    case Ease::InOutExpo: return InOutExpo(t);
    case Ease::InCirc: return InCirc(t);
    case Ease::OutCirc: return OutCirc(t);
    case Ease::InOutCirc: return InOutCirc(t);
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return InOutElastic(t);
    case Ease::InBack: return InBack(t, overshoot);
    case Ease::OutBack: return OutBack(t, overshoot);
    case Ease::InOutBack: return InOutBack(t, overshoot);
    case Ease::InBounce: return InBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOutBounce(t);
    }
    // A value read from a broken file: treat it as linear rather than freeze.
    return t;
}

} // namespace Easing
} // namespace engine
