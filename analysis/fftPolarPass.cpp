#include "fftPolarPass.h"

#include <cmath>

void fftPolarPassScalar(const float* real, const float* imaginary, float* amplitude, float* phase, int count) {
    for (int i = 0; i < count; i++) {
        const float re = real[i], im = imaginary[i];
        amplitude[i] = std::sqrt(re * re + im * im);
        phase[i] = std::atan2(im, re);
    }
}

void fftPolarPass(const float* real, const float* imaginary, float* amplitude, float* phase, int count) {
    fftPolarPassScalar(real, imaginary, amplitude, phase, count);
}

const char* fftPolarPassName() {
    return "scalar";
}
