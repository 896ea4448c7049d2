#pragma once
// Deterministic white noise for tests and benchmarks: the same values for the same seed on every run.

#include <cstddef>
#include <cstdint>
#include <vector>

// `count` samples spread evenly over -peak .. peak (a small linear congruential generator).
std::vector<float> whiteNoise(std::size_t count, float peak, uint32_t seed);
