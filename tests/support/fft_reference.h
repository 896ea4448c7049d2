#pragma once
// Reference maths for the FFT tests, computed in double precision independently of the code under test.

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "ofxFft.h"

// Window values by their textbook definitions (Bartlett: rising over the first half, falling from 1).
inline std::vector<double> referenceWindow(ofxFftWindowType kind, int n) {
    const double pi = std::acos(-1.0);
    std::vector<double> w(n);
    for (int i = 0; i < n; i++) {
        switch (kind) {
            case OF_FFT_WINDOW_RECTANGULAR: w[i] = 1; break;
            case OF_FFT_WINDOW_BARTLETT:
                w[i] = i < n / 2 ? double(i) / (n / 2) : 1 - double(i - n / 2) / (n / 2);
                break;
            case OF_FFT_WINDOW_HANN: w[i] = 0.5 - 0.5 * std::cos(2 * pi * i / (n - 1)); break;
            case OF_FFT_WINDOW_HAMMING: w[i] = 0.54 - 0.46 * std::cos(2 * pi * i / (n - 1)); break;
            case OF_FFT_WINDOW_SINE: w[i] = std::sin(pi * i / (n - 1)); break;
        }
    }
    return w;
}

// X[k] = sum over t of x[t] w[t] e^(-2 pi i k t / N), the angle reduced exactly before the cosine.
inline std::complex<double> directDft(const std::vector<float>& x, const std::vector<double>& w, int k) {
    const int n = int(x.size());
    const double pi = std::acos(-1.0);
    std::complex<double> sum = 0;
    for (int t = 0; t < n; t++) {
        const double angle = -2 * pi * double((int64_t(k) * t) % n) / n;
        sum += double(x[t]) * w[t] * std::complex<double>(std::cos(angle), std::sin(angle));
    }
    return sum;
}

// A cosine of peak amplitude a centred on bin k, with a phase offset.
inline std::vector<float> testCosine(int n, int k, double a, double phase) {
    const double pi = std::acos(-1.0);
    std::vector<float> x(n);
    for (int t = 0; t < n; t++) x[t] = float(a * std::cos(2 * pi * double((int64_t(k) * t) % n) / n + phase));
    return x;
}

// A few sinusoids off the bin centres plus an offset: energy spread over many bins.
inline std::vector<float> testSignalMix(int n) {
    const double pi = std::acos(-1.0);
    std::vector<float> x(n);
    for (int t = 0; t < n; t++) {
        x[t] = float(0.1 + 0.5 * std::sin(2 * pi * 37.3 * t / n) + 0.25 * std::cos(2 * pi * 100.5 * t / n + 1) +
                     0.125 * std::sin(2 * pi * 480.9 * t / n));
    }
    return x;
}

inline std::vector<float> testSignalImpulse(int n, int at) {
    std::vector<float> x(n, 0.0f);
    x[at] = 1;
    return x;
}
