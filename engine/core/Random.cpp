/*
 * Each draw advances one 64-bit state, and floats and ranges are derived from NextU32, so the same
 * seed and call order repeat the same numbers.
 */
#include "engine/core/Random.h"

namespace engine {

// PCG32 (XSH RR).
void RandomGenerator::Seed(uint64_t seed)
{
    state = 0;
    // The increment must be odd for the state to pass through all 2^64 values.
    inc = (seed << 1u) | 1u;
    NextU32();
    state += seed;
    NextU32();
}

uint32_t RandomGenerator::NextU32()
{
    const uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // Rotates right by rot; the mask avoids an undefined shift by 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

float RandomGenerator::Value()
{
    // 24 bits keep every value exactly representable; dividing by 2^24 - 1 includes 1.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

int RandomGenerator::Range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive)
        return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw uniform for spans that do not divide 2^32.
    const uint64_t limit = (0x100000000ULL / span) * span;
    // With a span of 10 the limit is 4294967290, so the six highest draws are retried.
    uint64_t x;
    do {
        x = NextU32();
    } while (x >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(x % span));
}

// max itself can be returned, since Value() includes 1.
float RandomGenerator::Range(float min, float max) { return min + (max - min) * Value(); }

namespace Random {
RandomGenerator& Shared()
{
    static RandomGenerator generator;
    return generator;
}
void InitState(uint64_t seed) { Shared().Seed(seed); }
} // namespace Random

} // namespace engine
