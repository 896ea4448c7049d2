// The polar form: amplitudes on every request, the phase only when asked for, both as sqrtf and atan2f give them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "fft_probe.h"
#include "fft_reference.h"
#include "noise.h"
#include "ofxFft.h"

namespace {

// Distance in units in the last place between two floats of the same sign (or both zero).
int64_t ulpDistance(float a, float b) {
    auto ordered = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
    };
    return std::llabs(ordered(a) - ordered(b));
}

}  // namespace

TEST(FftPolar, AmplitudeAndPhaseOfTheSpectrumAtTheProgramSize) {
    const int n = 16384, b = n / 2 + 1;
    const std::vector<float> x = whiteNoise(n, 1.0f, 7);
    for (ofxFftImplementation backEnd : {OF_FFT_BASIC, OF_FFT_FFTW}) {
        SCOPED_TRACE(backEnd == OF_FFT_BASIC ? "KISS FFT" : "FFTW");
        std::unique_ptr<ofxFft> fft(ofxFft::create(n, OF_FFT_WINDOW_HAMMING, backEnd));
        fft->setSignal(x);
        const std::vector<float> re(fft->getReal(), fft->getReal() + b);
        const std::vector<float> im(fft->getImaginary(), fft->getImaginary() + b);
        const float* amp = fft->getAmplitude();
        const float* ph = fft->getPhase();
        for (int k = 0; k < b; k++) {
            ASSERT_EQ(amp[k], std::sqrt(re[k] * re[k] + im[k] * im[k])) << k;
            ASSERT_EQ(ph[k], std::atan2(im[k], re[k])) << k;
        }
    }
}

TEST(FftPolar, PhaseOfACosineIsItsOffset) {
    // A cosine centred on bin k with phase offset p has, through the rectangular window, the phase p at k.
    const int n = 1024, k = 37;
    for (double offset : {0.0, 0.5, -1.25, 2.5, -3.0}) {
        std::unique_ptr<ofxFft> fft(ofxFft::create(n, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
        fft->setSignal(testCosine(n, k, 0.75, offset));
        EXPECT_NEAR(fft->getAmplitude()[k], 0.75, 1e-4) << offset;
        EXPECT_NEAR(fft->getPhase()[k], offset, 1e-4) << offset;
    }
}

TEST(FftPolar, PhaseIsComputedOnlyWhenAskedFor) {
    const int n = 256, b = n / 2 + 1;
    FftProbe<ofxFftw> fft(n, OF_FFT_WINDOW_HAMMING);
    EXPECT_TRUE(fft.phaseComputed());  // the phase of silence: zeros

    // The program's road: a new signal and its amplitudes leave the phase alone.
    fft.setSignal(whiteNoise(n, 1.0f, 3));
    fft.getAmplitude();
    EXPECT_FALSE(fft.phaseComputed());
    const float* ph = fft.getPhase();
    EXPECT_TRUE(fft.phaseComputed());
    EXPECT_EQ(fft.forwardRuns, 1);  // the phase reused the spectrum the amplitudes came from
    EXPECT_EQ(ph[5], std::atan2(fft.getImaginary()[5], fft.getReal()[5]));

    // A phase asked for first brings the amplitudes up to date with it.
    fft.setSignal(whiteNoise(n, 1.0f, 4));
    fft.getPhase();
    EXPECT_TRUE(fft.phaseComputed());
    EXPECT_EQ(fft.forwardRuns, 2);

    // A polar form handed in keeps its own phase, even after the cartesian form is made from it.
    std::vector<float> amp(b), given(b);
    for (int i = 0; i < b; i++) {
        amp[i] = 0.01f * float(i);
        given[i] = -3.0f + 6.0f * float(i) / float(b);
    }
    fft.setPolar(amp.data(), given.data());
    EXPECT_TRUE(fft.phaseComputed());
    fft.getReal();
    EXPECT_EQ(std::vector<float>(fft.getPhase(), fft.getPhase() + b), given);

    // A cartesian form handed in makes the phase wait for the next request.
    fft.setCartesian(amp.data(), amp.data());
    EXPECT_FALSE(fft.phaseComputed());
    EXPECT_EQ(fft.getPhase()[3], std::atan2(amp[3], amp[3]));
}

TEST(FftPolar, PhaseOfExactAnglesAndNaN) {
    const float pi = 3.14159265f;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float re, im, phase; };
    const Case cases[] = {
        {1, 0, 0},           {-1, 0, pi},         {-1, -0.0f, -pi},       {0, 1, pi / 2},
        {0, -1, -pi / 2},    {1, 1, pi / 4},      {-1, -1, -3 * pi / 4},  {inf, inf, pi / 4},
        {-inf, inf, 3 * pi / 4}, {-inf, 0, pi},   {0, -inf, -pi / 2},     {-0.0f, 0, pi},
    };
    const int n = 32, b = n / 2 + 1;
    std::vector<float> re(b, 0.0f), im(b, 0.0f);
    for (size_t i = 0; i < std::size(cases); i++) {
        re[i] = cases[i].re;
        im[i] = cases[i].im;
    }
    re[b - 2] = nan;
    im[b - 2] = 1;
    re[b - 1] = 1;
    im[b - 1] = nan;
    std::unique_ptr<ofxFft> fft(ofxFft::create(n, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    fft->setCartesian(re.data(), im.data());
    const float* amp = fft->getAmplitude();
    const float* ph = fft->getPhase();
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_LE(ulpDistance(ph[i], cases[i].phase), 1) << cases[i].re << ", " << cases[i].im;
    }
    EXPECT_TRUE(std::isnan(ph[b - 2]) && std::isnan(amp[b - 2]));
    EXPECT_TRUE(std::isnan(ph[b - 1]) && std::isnan(amp[b - 1]));
}
