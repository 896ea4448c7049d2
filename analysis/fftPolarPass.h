#pragma once

#include <vector>
// The amplitude-and-phase pass of the FFT: amplitude[i] = sqrtf(re² + im²), phase[i] = atan2f(im, re).
// This runs over every bin once per frame, so it uses the widest vector unit the CPU offers; the results
// stay within float rounding of the C library's sqrtf and atan2f (the amplitude is bit-identical).

// Fills amplitude and phase for count bins.
void fftPolarPass(const float* real, const float* imaginary, float* amplitude, float* phase, int count);

// The same with the C library's sqrtf and atan2f, one bin at a time: the reference for the fast path.
void fftPolarPassScalar(const float* real, const float* imaginary, float* amplitude, float* phase, int count);

// Which path fftPolarPass takes on this machine, e.g. "avx2 (libmvec)" or "scalar".
const char* fftPolarPassName();

// Every path this build can run on this CPU, fastest first and the scalar one last; fftPolarPass takes
// the first. For tests and benchmarks.
struct FftPolarPath {
    const char* name;
    void (*run)(const float* real, const float* imaginary, float* amplitude, float* phase, int count);
};
std::vector<FftPolarPath> fftPolarPaths();
