#include "fftPolarPass.h"

#include <cmath>

// On x86-64 with glibc the arc tangent comes from libmvec, glibc's vector maths library (the functions GCC
// calls when it vectorises atan2f loops): within 4 units in the last place by glibc's promise, 3 measured
// against the correctly rounded result, and about 30 times faster than the scalar loop over a spectrum.
// The widest unit the CPU supports is picked once at run time; elsewhere the scalar loop runs.
#if defined(VELLOMAR_HAVE_LIBMVEC) && defined(__x86_64__)
#define FFT_POLAR_VECTOR 1
#include <immintrin.h>
#endif

void fftPolarPassScalar(const float* real, const float* imaginary, float* amplitude, float* phase, int count) {
    for (int i = 0; i < count; i++) {
        const float re = real[i], im = imaginary[i];
        amplitude[i] = std::sqrt(re * re + im * im);
        phase[i] = std::atan2(im, re);
    }
}

#ifdef FFT_POLAR_VECTOR

// libmvec's atan2f(y, x) over 4 lanes (SSE, any x86-64) and 8 lanes (AVX2), by their vector-ABI names.
extern "C" __m128 _ZGVbN4vv_atan2f(__m128 y, __m128 x);
extern "C" __attribute__((target("avx2"))) __m256 _ZGVdN8vv_atan2f(__m256 y, __m256 x);

namespace {

// The vector kernels multiply and add separately (no fused multiply-add) and take an IEEE square root, so
// each amplitude equals sqrtf(re * re + im * im) to the bit.

void polarSse(const float* re, const float* im, float* amp, float* ph, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128 r = _mm_loadu_ps(re + i);
        const __m128 m = _mm_loadu_ps(im + i);
        _mm_storeu_ps(amp + i, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(r, r), _mm_mul_ps(m, m))));
        _mm_storeu_ps(ph + i, _ZGVbN4vv_atan2f(m, r));
    }
    fftPolarPassScalar(re + i, im + i, amp + i, ph + i, count - i);
}

__attribute__((target("avx2"))) void polarAvx2(const float* re, const float* im, float* amp, float* ph, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 r = _mm256_loadu_ps(re + i);
        const __m256 m = _mm256_loadu_ps(im + i);
        _mm256_storeu_ps(amp + i, _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(r, r), _mm256_mul_ps(m, m))));
        _mm256_storeu_ps(ph + i, _ZGVdN8vv_atan2f(m, r));
    }
    fftPolarPassScalar(re + i, im + i, amp + i, ph + i, count - i);
}

std::vector<FftPolarPath> availablePaths() {
    __builtin_cpu_init();
    std::vector<FftPolarPath> paths;
    if (__builtin_cpu_supports("avx2")) paths.push_back({"avx2 (libmvec)", polarAvx2});
    paths.push_back({"sse (libmvec)", polarSse});
    paths.push_back({"scalar", fftPolarPassScalar});
    return paths;
}

}  // namespace

std::vector<FftPolarPath> fftPolarPaths() {
    static const std::vector<FftPolarPath> paths = availablePaths();
    return paths;
}

#else

std::vector<FftPolarPath> fftPolarPaths() {
    return {{"scalar", fftPolarPassScalar}};
}

#endif

void fftPolarPass(const float* real, const float* imaginary, float* amplitude, float* phase, int count) {
    using PolarPass = void (*)(const float*, const float*, float*, float*, int);
    static const PolarPass fastest = fftPolarPaths().front().run;
    fastest(real, imaginary, amplitude, phase, count);
}

const char* fftPolarPassName() {
    return fftPolarPaths().front().name;
}
