#pragma once
// An authored curve: keyframes joined by cubic Hermite segments. Before the
// first key the curve holds the first key's value, after the last key the
// last key's value. In a file:
//
//   {"keys": [{"time": 0, "value": 0, "inTangent": 1, "outTangent": 1},
//             {"time": 1, "value": 1, "inTangent": 1, "outTangent": 1}]}

#include <vector>

#include "engine/core/TypeInfo.h"

namespace engine {

struct Keyframe {
    ENGINE_STRUCT(Keyframe)

    float time = 0;       // seconds, or any unit the curve's user measures in
    float value = 0;
    float inTangent = 0;  // slope arriving at the key (value per unit of time)
    float outTangent = 0; // slope leaving the key; infinite holds the value until the next key
};

class Curve {
    ENGINE_STRUCT(Curve)

    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1), flat outside it.
    static Curve Linear(float t0, float v0, float t1, float v1);
    // One value at every time.
    static Curve Constant(float value);

    // 0 for a curve without keys. Expects the keys ordered by time (see SortKeys).
    float Evaluate(float t) const;

    // Inserts a key at its place in time order; a key at the same time is replaced.
    void AddKey(const Keyframe& key);
    // Puts authored keys in time order; files may list them in any order.
    void SortKeys();
    bool IsSorted() const;

    std::vector<Keyframe> keys;
};

} // namespace engine
