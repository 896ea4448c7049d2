// The FFT object: spectrum against a direct DFT, windows, lazy forms and their flags, round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

#include "fft_probe.h"
#include "fft_reference.h"
#include "log_capture.h"
#include "noise.h"
#include "ofxFft.h"

namespace {

const ofxFftImplementation kBackEnds[] = {OF_FFT_BASIC, OF_FFT_FFTW};

std::string backEndName(ofxFftImplementation b) {
    return b == OF_FFT_BASIC ? "KISS FFT" : "FFTW";
}

}  // namespace

TEST(FftCreate, UnknownBackEndGivesNullAndLogsNothing) {
    LogCapture cap;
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
        whiteNoise(n, 1.0f, 7),
        testSignalImpulse(n, 3),
    };
    const int bins[] = {0, 1, 5, 37, 100, 255, 511, 512};
    const ofxFftWindowType windows[] = {OF_FFT_WINDOW_RECTANGULAR, OF_FFT_WINDOW_BARTLETT, OF_FFT_WINDOW_HANN,
                                        OF_FFT_WINDOW_HAMMING, OF_FFT_WINDOW_SINE};
    for (auto backEnd : kBackEnds) {
        for (auto win : windows) {
            std::unique_ptr<ofxFft> fft(ofxFft::create(n, win, backEnd));
            const std::vector<double> w = referenceWindow(win, n);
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
                    const double tol = 2e-5 * peak + 1e-6;
                    EXPECT_NEAR(amp[k], std::abs(x), tol) << "bin " << k;
                    EXPECT_NEAR(re[k], x.real(), tol) << "bin " << k;
                    EXPECT_NEAR(im[k], x.imag(), tol) << "bin " << k;
                }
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
        EXPECT_NEAR(amp[0], 2 * std::fabs(c), 1e-5);
        for (int k = 1; k <= n / 2; k++) ASSERT_NEAR(amp[k], 0, 1e-5) << k;

        for (int bin : {1, 300, n / 2 - 1}) {
            const float a = 0.6f;
            fft->setSignal(testCosine(n, bin, a, 0.4));
            amp = fft->getAmplitude();
            EXPECT_NEAR(amp[bin], a, 1e-5) << bin;
            EXPECT_NEAR(amp[bin + 1], 0, 1e-5) << bin;
            EXPECT_NEAR(fft->getPhase()[bin], 0.4, 1e-4) << bin;
        }

        // Alternating +1, -1: all energy in the Nyquist bin.
        std::vector<float> alt(n);
        for (int i = 0; i < n; i++) alt[i] = i % 2 ? -1.0f : 1.0f;
        fft->setSignal(alt);
        EXPECT_NEAR(fft->getAmplitude()[n / 2], 2.0f, 1e-6);
        EXPECT_EQ(fft->getImaginary()[n / 2], 0.0f);
    }
}

TEST(FftWindow, ValuesSumsAndInversesAtTheProgramSize) {
    const int n = 16384;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        ofxFftWindowType kind;
        float sum, sumTolerance, first, last, middle;  // middle = window[n / 2]
        float inverseFirst;
    };
    const Case cases[] = {
        {OF_FFT_WINDOW_RECTANGULAR, 16384, 0, 1, 1, 1, 1},
        {OF_FFT_WINDOW_BARTLETT, 8192, 0, 0, 1.0f / 8192, 1, inf},
        {OF_FFT_WINDOW_HANN, 8191.5f, 0.01f, 0, 0, 1, inf},
        {OF_FFT_WINDOW_HAMMING, 8846.9f, 0.01f, 0.08f, 0.08f, 1, 12.5f},
        {OF_FFT_WINDOW_SINE, 10429.74f, 0.01f, 0, 0, 1, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("window " + std::to_string(c.kind));
        FftProbe<ofxFftBasic> fft(n, c.kind);
        const float* w = fft.windowValues();
        const float* inv = fft.inverseWindowValues();
        EXPECT_EQ(fft.storedWindowType(), c.kind);
        EXPECT_NEAR(fft.windowSumValue(), c.sum, c.sumTolerance);
        EXPECT_FLOAT_EQ(w[0], c.first);
        EXPECT_NEAR(w[n - 1], c.last, 1e-12);
        EXPECT_NEAR(w[n / 2], c.middle, 1e-7);
        EXPECT_FLOAT_EQ(inv[0], c.inverseFirst);

        // Every value is the double-precision formula rounded to float, and the inverse is 1 / value.
        const std::vector<double> ref = referenceWindow(c.kind, n);
        double sum = 0;
        for (int i = 0; i < n; i++) {
            ASSERT_NEAR(w[i], ref[i], 6e-8) << i;
            ASSERT_EQ(inv[i], 1.0f / w[i]) << i;
            sum += w[i];
        }
        EXPECT_FLOAT_EQ(fft.windowSumValue(), float(sum));
    }
    // The sine window's last value is tiny but not zero; Hann's last inverse is +infinity.
    FftProbe<ofxFftBasic> sine(n, OF_FFT_WINDOW_SINE);
    EXPECT_GT(sine.windowValues()[n - 1], 0.0f);
    EXPECT_LT(sine.windowValues()[n - 1], 1e-15f);
    FftProbe<ofxFftBasic> hann(n, OF_FFT_WINDOW_HANN);
    EXPECT_EQ(hann.inverseWindowValues()[n - 1], inf);
    // Bartlett rises to (h - 1)/h just before the middle.
    FftProbe<ofxFftBasic> bartlett(n, OF_FFT_WINDOW_BARTLETT);
    EXPECT_FLOAT_EQ(bartlett.windowValues()[n / 2 - 1], 8191.0f / 8192);
}

TEST(FftWindow, UnknownKindKeepsTheValuesItFinds) {
    const auto unknown = static_cast<ofxFftWindowType>(7);
    // Set up with an unknown kind: the window starts as ones (though it is still multiplied in).
    FftProbe<ofxFftw> fresh(64, unknown);
    EXPECT_EQ(fresh.storedWindowType(), unknown);
    EXPECT_EQ(fresh.windowSumValue(), 64);
    for (int i = 0; i < 64; i++) ASSERT_EQ(fresh.windowValues()[i], 1.0f);

    // Switched to an unknown kind later: the previous values, sum and inverse stay.
    FftProbe<ofxFftBasic> fft(64, OF_FFT_WINDOW_HANN);
    const std::vector<float> hann(fft.windowValues(), fft.windowValues() + 64);
    const float hannSum = fft.windowSumValue();
    fft.setWindowType(unknown);
    EXPECT_EQ(fft.storedWindowType(), unknown);
    EXPECT_EQ(std::vector<float>(fft.windowValues(), fft.windowValues() + 64), hann);
    EXPECT_EQ(fft.windowSumValue(), hannSum);
    EXPECT_EQ(fft.inverseWindowValues()[1], 1.0f / hann[1]);
}

// Each form is computed only when asked for and out of date, at most once per new input.
TEST(FftForms, TransformsRunOnlyWhenNeeded) {
    const int n = 256;
    const std::vector<float> x = whiteNoise(n, 1.0f, 3);
    FftProbe<ofxFftw> fftw(n, OF_FFT_WINDOW_HAMMING);
    FftProbe<ofxFftBasic> kiss(n, OF_FFT_WINDOW_HAMMING);
    for (auto* probe : {static_cast<ofxFft*>(&fftw), static_cast<ofxFft*>(&kiss)}) {
        auto runs = [&]() {
            return probe == &fftw ? std::make_pair(fftw.forwardRuns, fftw.inverseRuns)
                                  : std::make_pair(kiss.forwardRuns, kiss.inverseRuns);
        };
        // Fresh: the spectrum of silence, no transform.
        const float* amp = probe->getAmplitude();
        for (int k = 0; k < n / 2 + 1; k++) ASSERT_EQ(amp[k], 0) << k;
        probe->getReal();
        EXPECT_EQ(runs(), std::make_pair(0, 0));

        // One forward transform however many spectrum accessors follow.
        probe->setSignal(x);
        probe->getAmplitude();
        probe->getAmplitude();
        probe->getPhase();
        probe->getReal();
        probe->getImaginary();
        EXPECT_EQ(runs(), std::make_pair(1, 0));
        // The signal form was given, so reading it needs no inverse; the window went onto a copy.
        const float* s = probe->getSignal();
        EXPECT_EQ(std::vector<float>(s, s + n), x);
        EXPECT_EQ(runs(), std::make_pair(1, 0));

        // A new signal makes the next accessor transform again.
        probe->setSignal(whiteNoise(n, 1.0f, 4));
        probe->getAmplitude();
        EXPECT_EQ(runs(), std::make_pair(2, 0));

        // A new window leaves computed forms as they are until the next input.
        const std::vector<float> before(probe->getAmplitude(), probe->getAmplitude() + n / 2 + 1);
        probe->setWindowType(OF_FFT_WINDOW_RECTANGULAR);
        EXPECT_EQ(std::vector<float>(probe->getAmplitude(), probe->getAmplitude() + n / 2 + 1), before);
        EXPECT_EQ(runs(), std::make_pair(2, 0));
        probe->setWindowType(OF_FFT_WINDOW_HAMMING);

        // Cartesian in, signal out: one inverse, no forward; polar in, cartesian out: no transform.
        std::vector<float> re(n / 2 + 1, 0.0f), im(n / 2 + 1, 0.0f);
        re[3] = 0.5f;
        probe->setCartesian(re.data(), im.data());
        probe->getSignal();
        probe->getSignal();
        EXPECT_EQ(runs(), std::make_pair(2, 1));
        probe->setPolar(re.data(), im.data());
        probe->getReal();
        EXPECT_EQ(runs(), std::make_pair(2, 1));
    }
}

TEST(FftForms, PolarAndCartesianSettersConvert) {
    const int n = 64, b = n / 2 + 1;
    std::unique_ptr<ofxFft> fft(ofxFft::create(n, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    std::vector<float> amp(b), ph(b);
    for (int k = 0; k < b; k++) {
        amp[k] = 0.01f * k;
        ph[k] = -3.0f + 6.0f * k / b;
    }
    fft->setPolar(amp.data(), ph.data());
    for (int k = 0; k < b; k++) {
        ASSERT_EQ(fft->getReal()[k], amp[k] * std::cos(ph[k])) << k;
        ASSERT_EQ(fft->getImaginary()[k], amp[k] * std::sin(ph[k])) << k;
    }
    // A missing phase means zeros; a missing imaginary part too.
    fft->setPolar(amp.data());
    for (int k = 0; k < b; k++) ASSERT_EQ(fft->getReal()[k], amp[k]);
    for (int k = 0; k < b; k++) ASSERT_EQ(fft->getImaginary()[k], 0.0f);
    fft->setCartesian(amp.data());
    for (int k = 0; k < b; k++) ASSERT_EQ(fft->getImaginary()[k], 0.0f);
    for (int k = 0; k < b; k++) ASSERT_EQ(fft->getPhase()[k], 0.0f);
    for (int k = 0; k < b; k++) ASSERT_EQ(fft->getAmplitude()[k], amp[k]);
}

// Forward, then the spectrum handed back in, then the inverse: the samples return.
TEST(FftForms, RoundTripsReturnTheSamples) {
    const int n = 2048, b = n / 2 + 1;
    const std::vector<float> x = testSignalMix(n);
    for (auto backEnd : kBackEnds) {
        for (auto win : {OF_FFT_WINDOW_RECTANGULAR, OF_FFT_WINDOW_HAMMING}) {
            SCOPED_TRACE(backEndName(backEnd) + " window " + std::to_string(win));
            std::unique_ptr<ofxFft> fft(ofxFft::create(n, win, backEnd));
            fft->setSignal(x);
            const std::vector<float> re(fft->getReal(), fft->getReal() + b);
            const std::vector<float> im(fft->getImaginary(), fft->getImaginary() + b);
            const std::vector<float> amp(fft->getAmplitude(), fft->getAmplitude() + b);
            const std::vector<float> ph(fft->getPhase(), fft->getPhase() + b);

            fft->setCartesian(re.data(), im.data());
            const float* y = fft->getSignal();
            for (int i = 0; i < n; i++) ASSERT_NEAR(y[i], x[i], 2e-5) << "cartesian, sample " << i;

            fft->setPolar(amp.data(), ph.data());
            y = fft->getSignal();
            for (int i = 0; i < n; i++) ASSERT_NEAR(y[i], x[i], 2e-5) << "polar, sample " << i;
        }
    }
}

TEST(FftForms, HannRoundTripLosesOnlyTheZeroWeightedEnds) {
    const int n = 512, b = n / 2 + 1;
    const std::vector<float> x = testSignalMix(n);
    for (auto backEnd : kBackEnds) {
        SCOPED_TRACE(backEndName(backEnd));
        std::unique_ptr<ofxFft> fft(ofxFft::create(n, OF_FFT_WINDOW_HANN, backEnd));
        fft->setSignal(x);
        const std::vector<float> re(fft->getReal(), fft->getReal() + b);
        const std::vector<float> im(fft->getImaginary(), fft->getImaginary() + b);
        fft->setCartesian(re.data(), im.data());
        const float* y = fft->getSignal();
        EXPECT_FALSE(std::isfinite(y[0]));
        EXPECT_FALSE(std::isfinite(y[n - 1]));
        for (int i = 8; i < n - 8; i++) ASSERT_NEAR(y[i], x[i], 1e-3) << i;
    }
}

TEST(FftForms, ShortSignalVectorIsPaddedWithSilence) {
    std::unique_ptr<ofxFft> fft(ofxFft::create(8, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    LogCapture cap;
    fft->setSignal(std::vector<float>{0.5f, -0.5f, 0.25f});
    EXPECT_EQ(cap.stderrText(),
              "[error  ] ofxFft: setSignal(): 3 samples given, 8 expected; the rest are taken as zeros\n");
    EXPECT_EQ(std::vector<float>(fft->getSignal(), fft->getSignal() + 8),
              (std::vector<float>{0.5f, -0.5f, 0.25f, 0, 0, 0, 0, 0}));
    EXPECT_NEAR(fft->getAmplitude()[0], 2 * 0.25f / 8, 1e-7);  // mean 0.25/8, doubled
}

TEST(FftForms, ClampSignalHoldsSamplesWithinOne) {
    std::unique_ptr<ofxFft> fft(ofxFft::create(8, OF_FFT_WINDOW_HAMMING, OF_FFT_BASIC));
    const float x[8] = {2, -3, 0.5f, -1, 1, 1.0001f, -0.25f, 0};
    fft->setSignal(x);
    fft->clampSignal();
    const float want[8] = {1, -1, 0.5f, -1, 1, 1, -0.25f, 0};
    EXPECT_EQ(std::vector<float>(fft->getSignal(), fft->getSignal() + 8), std::vector<float>(want, want + 8));
}

TEST(FftAmplitudeAt, InterpolatesBetweenBins) {
    const int n = 64;
    std::unique_ptr<ofxFft> fft(ofxFft::create(n, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    std::vector<float> amp(n / 2 + 1);
    for (int k = 0; k <= n / 2; k++) amp[k] = float(k * k);
    fft->setPolar(amp.data());

    LogCapture cap;
    EXPECT_FLOAT_EQ(fft->getAmplitudeAtBin(10.25f), 0.75f * 100 + 0.25f * 121);
    EXPECT_FLOAT_EQ(fft->getAmplitudeAtBin(0.5f), 0.5f);
    EXPECT_EQ(cap.all(), "");

    // On a whole bin, or beyond either end, the two neighbours coincide: that bin's value, with the kit's
    // zero-range warning.
    struct Case { float bin, want; };
    const Case cases[] = {{7, 49}, {-3.5f, 0}, {40.5f, 1024}, {-std::numeric_limits<float>::infinity(), 0}};
    for (const Case& c : cases) {
        LogCapture one;
        EXPECT_EQ(fft->getAmplitudeAtBin(c.bin), c.want) << c.bin;
        EXPECT_NE(one.stdoutText().find("[warning] ofMath: ofMap(): avoiding possible divide by zero"),
                  std::string::npos)
            << c.bin;
    }
    EXPECT_TRUE(std::isnan(fft->getAmplitudeAtBin(std::nanf(""))));
}

TEST(FftAmplitudeAt, FrequenciesMapOntoTheirBins) {
    const int n = 16384;
    std::unique_ptr<ofxFft> fft(ofxFft::create(n, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    // The factor is the bin count B = 8193 (not N/2): bin = 8193 x frequency / (sample rate / 2).
    struct Case { float frequency, sampleRate; double bin; };
    const Case cases[] = {
        {12000, 48000, 4096.5}, {440, 48000, 150.205}, {24000, 48000, 8193}, {0, 48000, 0}, {4096, 16386, 4096},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(fft->getBinFromFrequency(c.frequency, c.sampleRate), c.bin, 5e-4) << c.frequency;
    }
    // A cosine centred on bin 4096 (amplitude 0.8) read through the frequency: at 16386 Hz a frequency is
    // its own bin; 12000 Hz at 48000 Hz falls half-way between bins 4096 and 4097, so half of it.
    fft->setSignal(testCosine(n, 4096, 0.8, 0));
    LogCapture cap;  // a whole bin: the interpolation's zero-range warning
    EXPECT_NEAR(fft->getAmplitudeAtFrequency(4096, 16386), 0.8, 1e-5);
    EXPECT_NEAR(fft->getAmplitudeAtFrequency(4096.25f, 16386), 0.6, 1e-5);
    EXPECT_NEAR(fft->getAmplitudeAtFrequency(12000, 48000), 0.4, 1e-5);
}

TEST(FftSpectrum, OddSizes) {
    // FFTW handles odd sizes (the half-complex layout has no Nyquist bin); KISS FFT's real transform does
    // not, which is logged, and its forms then stay at zero rather than crash.
    const int n = 15;
    const std::vector<float> x = whiteNoise(n, 1.0f, 9);
    std::unique_ptr<ofxFft> fftw(ofxFft::create(n, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    EXPECT_EQ(fftw->getBinSize(), 8);
    fftw->setSignal(x);
    const std::vector<double> ones(n, 1.0);
    for (int k = 0; k < 8; k++) {
        const std::complex<double> want = directDft(x, ones, k) * (2.0 / n);
        EXPECT_NEAR(fftw->getReal()[k], want.real(), 1e-5) << k;
        EXPECT_NEAR(fftw->getImaginary()[k], want.imag(), 1e-5) << k;
    }
    const std::vector<float> re(fftw->getReal(), fftw->getReal() + 8);
    const std::vector<float> im(fftw->getImaginary(), fftw->getImaginary() + 8);
    fftw->setCartesian(re.data(), im.data());
    for (int i = 0; i < n; i++) EXPECT_NEAR(fftw->getSignal()[i], x[i], 1e-5) << i;

    LogCapture cap;
    std::unique_ptr<ofxFft> kiss(ofxFft::create(n, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_BASIC));
    EXPECT_NE(cap.stderrText().find("[error  ] ofxFftBasic: no KISS FFT real transform for signal size 15"),
              std::string::npos);
    kiss->setSignal(x);
    for (int k = 0; k < 8; k++) EXPECT_EQ(kiss->getAmplitude()[k], 0.0f);
}
