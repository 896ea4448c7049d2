// The FFT object: spectrum against a direct DFT, windows, lazy forms and their flags, round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

#include "fft_test_util.h"
#include "log_capture.h"
#include "ofxFft.h"

namespace {

// Every back-end test loops over both implementations.
const ofxFftImplementation kBackEnds[] = {OF_FFT_BASIC, OF_FFT_FFTW};

std::string backEndName(ofxFftImplementation b) {
    return b == OF_FFT_BASIC ? "KISS FFT" : "FFTW";
}

}  // namespace

TEST(FftCreate, UnknownBackEndGivesNullAndLogsNothing) {
    LogCapture cap;
    // Kinds that are neither back end above; create must return null for each without writing a
    // log line.
    for (int kind : {2, -1, 7}) {
        EXPECT_EQ(ofxFft::create(16, OF_FFT_WINDOW_HAMMING, static_cast<ofxFftImplementation>(kind)), nullptr);
    }
    EXPECT_EQ(cap.all(), "");
}

TEST(FftCreate, SizesAndSilenceRightAfterCreate) {
    for (auto backEnd : kBackEnds) {
        SCOPED_TRACE(backEndName(backEnd));
        std::unique_ptr<ofxFft> fft(ofxFft::create(16384, OF_FFT_WINDOW_HAMMING, backEnd));
        ASSERT_NE(fft, nullptr);
        EXPECT_EQ(fft->getSignalSize(), 16384);
        // Bin count is n/2 + 1: 16384 / 2 + 1 = 8193, DC through Nyquist.
        EXPECT_EQ(fft->getBinSize(), 8193);
        const float* amp = fft->getAmplitude();
        for (int k = 0; k < 8193; k++) ASSERT_EQ(amp[k], 0.0f) << k;
    }
}

// Amplitude, real and imaginary parts against a DFT computed here in double precision.
TEST(FftSpectrum, MatchesDirectDftForEveryWindowAndBackEnd) {
    const int n = 1024;
    const std::vector<std::vector<float>> signals = {
        testSignalMix(n),
        testSignalNoise(n, 7),
        testSignalImpulse(n, 3),
    };
    // Bin 0 and bin 512 (n/2) are the DC and Nyquist edges; the rest sample the range between.
    const int bins[] = {0, 1, 5, 37, 100, 255, 511, 512};
    const ofxFftWindowType windows[] = {OF_FFT_WINDOW_RECTANGULAR, OF_FFT_WINDOW_BARTLETT, OF_FFT_WINDOW_HANN,
                                        OF_FFT_WINDOW_HAMMING, OF_FFT_WINDOW_SINE};
    for (auto backEnd : kBackEnds) {
        for (auto win : windows) {
            std::unique_ptr<ofxFft> fft(ofxFft::create(n, win, backEnd));
            const std::vector<double> w = referenceWindow(win, n);
            // The window sum sets the reference scale 2 / wsum; with the rectangular window wsum
            // is 1024, so a bin's DFT is multiplied by 2 / 1024.
            double wsum = 0;
            for (double v : w) wsum += v;
            for (size_t s = 0; s < signals.size(); s++) {
                SCOPED_TRACE(backEndName(backEnd) + " window " + std::to_string(win) + " signal " +
                             std::to_string(s));
                fft->setSignal(signals[s]);
                const float* amp = fft->getAmplitude();
                const float* re = fft->getReal();
                const float* im = fft->getImaginary();
                double peak = 0;
                for (int k = 0; k <= n / 2; k++) peak = std::max(peak, double(amp[k]));
                for (int k : bins) {
                    const std::complex<double> x = directDft(signals[s], w, k) * (2.0 / wsum);
                    // Tolerance scales with this signal's largest amplitude, plus a floor so bins
                    // near zero are not held to a purely relative bound.
                    const double tol = 2e-5 * peak + 1e-6;
                    EXPECT_NEAR(amp[k], std::abs(x), tol) << "bin " << k;
                    EXPECT_NEAR(re[k], x.real(), tol) << "bin " << k;
                    EXPECT_NEAR(im[k], x.imag(), tol) << "bin " << k;
                }
                // A real signal has exactly zero imaginary part at DC and Nyquist, so these
                // compare exactly.
                EXPECT_EQ(im[0], 0.0f);
                EXPECT_EQ(im[n / 2], 0.0f);
            }
        }
    }
}

TEST(FftSpectrum, ConstantAndCosineReadTheirAmplitude) {
    const int n = 4096;
    for (auto backEnd : kBackEnds) {
        SCOPED_TRACE(backEndName(backEnd));
        std::unique_ptr<ofxFft> fft(ofxFft::create(n, OF_FFT_WINDOW_RECTANGULAR, backEnd));

        const float c = -0.75f;
        fft->setSignal(std::vector<float>(n, c));
        const float* amp = fft->getAmplitude();
        // The DFT at bin 0 is n times c; times 2/n this reads 2 times |c| = 1.5, twice the
        // constant.
        EXPECT_NEAR(amp[0], 2 * std::fabs(c), 1e-5);
        for (int k = 1; k <= n / 2; k++) ASSERT_NEAR(amp[k], 0, 1e-5) << k;

        // n/2 - 1 = 2047 keeps bin + 1 = 2048, the Nyquist bin, inside the array.
        for (int bin : {1, 300, n / 2 - 1}) {
            const float a = 0.6f;
            fft->setSignal(testCosine(n, bin, a, 0.4));
            amp = fft->getAmplitude();
            // A whole-bin cosine gives n times a / 2 at its bin; times 2/n that is a, and the next
            // bin is zero.
            EXPECT_NEAR(amp[bin], a, 1e-5) << bin;
            EXPECT_NEAR(amp[bin + 1], 0, 1e-5) << bin;
            // The phase passed to testCosine, 0.4, reads back at its bin.
            EXPECT_NEAR(fft->getPhase()[bin], 0.4, 1e-4) << bin;
        }

        // Alternating +1, -1: all energy in the Nyquist bin.
        std::vector<float> alt(n);
        for (int i = 0; i < n; i++) alt[i] = i % 2 ? -1.0f : 1.0f;
        fft->setSignal(alt);
        // Each sample times (-1)^i sums to n at bin n/2, and 2/n scales that to 2.
        EXPECT_NEAR(fft->getAmplitude()[n / 2], 2.0f, 1e-6);
        EXPECT_EQ(fft->getImaginary()[n / 2], 0.0f);
    }
}
