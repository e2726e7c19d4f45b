#pragma once
// Seedable uniform random numbers. The generator and its ranges are our own,
// so one seed gives the same numbers with any compiler and library.

#include <cstdint>

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0x2545F4914F6CDD1DULL) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextU32();
    // [0, 1]
    float Value();
    // [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // [min, max], both included.
    float Range(float min, float max);

private:
    uint64_t state = 0;
    uint64_t inc = 0;
};

// The game's shared generator.
namespace Random {
void InitState(uint64_t seed);
RandomGenerator& Shared();
inline float Value() { return Shared().Value(); }
inline int Range(int minInclusive, int maxExclusive) { return Shared().Range(minInclusive, maxExclusive); }
inline float Range(float min, float max) { return Shared().Range(min, max); }
} // namespace Random

} // namespace engine
