// The two back ends: the same transforms over different libraries, their layouts and windows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fft_probe.h"
#include "fft_reference.h"
#include "noise.h"

namespace {

// Runs a test body on a probe of each back end.
template <class Body>
void forEachBackEnd(int n, ofxFftWindowType window, Body body) {
    {
        SCOPED_TRACE("KISS FFT");
        FftProbe<ofxFftBasic> kiss(n, window);
        body(kiss);
    }
    {
        SCOPED_TRACE("FFTW");
        FftProbe<ofxFftw> fftw(n, window);
        body(fftw);
    }
}

}  // namespace

TEST(FftBackEnds, AgreeWithEachOtherAtTheProgramSize) {
    const int n = 16384, b = n / 2 + 1;
    const std::vector<float> x = whiteNoise(n, 1.0f, 11);
    FftProbe<ofxFftBasic> kiss(n, OF_FFT_WINDOW_HAMMING);
    FftProbe<ofxFftw> fftw(n, OF_FFT_WINDOW_HAMMING);
    kiss.setSignal(x);
    fftw.setSignal(x);
    kiss.runForwardOnly();
    fftw.runForwardOnly();
    // Unscaled sums of 16384 products: a fixed multiple of float rounding of the largest bin.
    float peak = 0;
    for (int k = 0; k < b; k++) peak = std::max(peak, std::hypot(fftw.rawReal()[k], fftw.rawImaginary()[k]));
    for (int k = 0; k < b; k++) {
        ASSERT_NEAR(kiss.rawReal()[k], fftw.rawReal()[k], 2e-5f * peak) << k;
        ASSERT_NEAR(kiss.rawImaginary()[k], fftw.rawImaginary()[k], 2e-5f * peak) << k;
    }
    EXPECT_EQ(kiss.rawImaginary()[0], 0.0f);
    EXPECT_EQ(fftw.rawImaginary()[0], 0.0f);
    EXPECT_EQ(kiss.rawImaginary()[n / 2], 0.0f);
    EXPECT_EQ(fftw.rawImaginary()[n / 2], 0.0f);
    // And the polar forms through the core.
    for (int k = 0; k < b; k++) ASSERT_NEAR(kiss.getAmplitude()[k], fftw.getAmplitude()[k], 1e-6f) << k;
}

TEST(FftBackEnds, AlternatingSignalFillsTheNyquistBin) {
    const int n = 16384;
    std::vector<float> alt(n);
    for (int i = 0; i < n; i++) alt[i] = i % 2 ? -1.0f : 1.0f;
    forEachBackEnd(n, OF_FFT_WINDOW_RECTANGULAR, [&](auto& fft) {
        fft.setSignal(alt);
        fft.runForwardOnly();
        EXPECT_EQ(fft.rawReal()[n / 2], 16384.0f);
        EXPECT_EQ(fft.rawImaginary()[n / 2], 0.0f);
        EXPECT_NEAR(fft.rawReal()[0], 0.0f, 1e-3);
        fft.setSignal(alt);
        EXPECT_EQ(fft.getAmplitude()[n / 2], 2.0f);
    });
}

// The inverse against its definition: y[t] = re[0] + re[N/2] (-1)^t + 2 sum (re[k] cos - im[k] sin), which
// ignores im[0] and im[N/2]; the core then scales by windowSum / 2N (1/2 for the rectangular window).
TEST(FftBackEnds, InverseMatchesItsDefinition) {
    const int n = 64, b = n / 2 + 1;
    const std::vector<float> re = whiteNoise(b, 1.0f, 21), im = whiteNoise(b, 1.0f, 22);
    const double pi = std::acos(-1.0);
    std::vector<double> want(n);
    for (int t = 0; t < n; t++) {
        double y = re[0] + re[n / 2] * (t % 2 ? -1 : 1);
        for (int k = 1; k < n / 2; k++) {
            const double a = 2 * pi * double((k * t) % n) / n;
            y += 2 * (re[k] * std::cos(a) - im[k] * std::sin(a));
        }
        want[t] = y * 0.5;
    }
    forEachBackEnd(n, OF_FFT_WINDOW_RECTANGULAR, [&](auto& fft) {
        fft.setCartesian(re.data(), im.data());
        const float* s = fft.getSignal();
        for (int t = 0; t < n; t++) ASSERT_NEAR(s[t], want[t], 1e-5) << t;
        EXPECT_EQ(fft.inverseRuns, 1);
    });
}

// The rectangular kind skips the multiplication: spoiling the (unused) window arrays changes nothing.
TEST(FftBackEnds, RectangularWindowIsNeverMultipliedIn) {
    const int n = 128, b = n / 2 + 1;
    const std::vector<float> x = testSignalMix(n);
    const std::vector<double> ones(n, 1.0);
    forEachBackEnd(n, OF_FFT_WINDOW_RECTANGULAR, [&](auto& fft) {
        for (int i = 0; i < n; i++) {
            fft.windowValues()[i] = 0.25f;
            fft.inverseWindowValues()[i] = 3.0f;
        }
        fft.setSignal(x);
        fft.runForwardOnly();
        for (int k : {0, 1, 17, 64}) {
            const std::complex<double> want = directDft(x, ones, k);
            EXPECT_NEAR(fft.rawReal()[k], want.real(), 1e-4) << k;
            EXPECT_NEAR(fft.rawImaginary()[k], want.imag(), 1e-4) << k;
        }
        fft.setSignal(x);
        const std::vector<float> re(fft.getReal(), fft.getReal() + b), im(fft.getImaginary(), fft.getImaginary() + b);
        fft.setCartesian(re.data(), im.data());
        for (int i = 0; i < n; i++) ASSERT_NEAR(fft.getSignal()[i], x[i], 1e-5) << i;
    });
}
