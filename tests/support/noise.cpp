/*
 * Produces the same noise samples for a given seed, from a linear congruential generator.
 */
#include "noise.h"

std::vector<float> whiteNoise(std::size_t count, float peak, uint32_t seed) {
    std::vector<float> samples(count);
    uint32_t state = seed;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits over 2^23 give 0 up to just under 2, so after the minus one every sample
        // lies in [-peak, peak).
        sample = peak * (static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f);
    }
    return samples;
}
