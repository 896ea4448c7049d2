#include "ofxFft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ofLog.h"
#include "ofMath.h"

ofxFft::~ofxFft() = default;

void ofxFft::setup(int size, ofxFftWindowType kind) {
    signalSize = size;
    binCount = size / 2 + 1;

    signal = std::make_unique<float[]>(signalSize);
    real = std::make_unique<float[]>(binCount);
    imaginary = std::make_unique<float[]>(binCount);
    amplitude = std::make_unique<float[]>(binCount);
    phase = std::make_unique<float[]>(binCount);

    // The spectrum of silence is the up-to-date, normalised cartesian and polar form; the signal form is
    // on the input's scale but holds nothing yet.
    signalNormalized = true;
    cartesianUpToDate = true;
    cartesianNormalized = true;
    polarUpToDate = true;
    polarNormalized = true;
    phaseUpToDate = true;
    clear();

    window = std::make_unique<float[]>(signalSize);
    inverseWindow = std::make_unique<float[]>(signalSize);
    // An unknown window kind keeps whatever the window holds; start it at ones rather than garbage.
    std::fill(window.get(), window.get() + signalSize, 1.0f);
    setWindowType(kind);
}

void ofxFft::setWindowType(ofxFftWindowType kind) {
    windowType = kind;
    const int n = signalSize;
    // Computed in double precision, stored as float.
    switch (kind) {
        case OF_FFT_WINDOW_RECTANGULAR:
            for (int i = 0; i < n; i++) window[i] = 1;
            break;
        case OF_FFT_WINDOW_BARTLETT: {
            // Rises from 0 to (h - 1)/h, then falls from 1 at index h to 1/h at the end (for even N).
            const int h = n / 2;
            for (int i = 0; i < h; i++) window[i] = float(double(i) / h);
            for (int i = 0; h + i < n; i++) window[h + i] = float(1.0 - double(i) / h);
            break;
        }
        case OF_FFT_WINDOW_HANN:
            for (int i = 0; i < n; i++) window[i] = float(0.5 * (1.0 - std::cos(OF_TWO_PI * i / (n - 1))));
            break;
        case OF_FFT_WINDOW_HAMMING:
            for (int i = 0; i < n; i++) window[i] = float(0.54 - 0.46 * std::cos(OF_TWO_PI * i / (n - 1)));
            break;
        case OF_FFT_WINDOW_SINE:
            for (int i = 0; i < n; i++) window[i] = float(std::sin(OF_PI * i / (n - 1)));
            break;
        default:
            break;  // the values stay as they are; the sum and the inverse follow them
    }

    double sum = 0;
    for (int i = 0; i < n; i++) sum += window[i];
    windowSum = float(sum);

    // A zero window value gives +infinity here, and so +-infinity or NaN from the inverse path there.
    for (int i = 0; i < n; i++) inverseWindow[i] = 1.0f / window[i];
}

void ofxFft::clear() {
    std::memset(signal.get(), 0, sizeof(float) * signalSize);
    std::memset(real.get(), 0, sizeof(float) * binCount);
    std::memset(imaginary.get(), 0, sizeof(float) * binCount);
    std::memset(amplitude.get(), 0, sizeof(float) * binCount);
    std::memset(phase.get(), 0, sizeof(float) * binCount);
}

void ofxFft::clearUpdates() {
    signalUpToDate = false;
    signalNormalized = false;
    cartesianUpToDate = false;
    cartesianNormalized = false;
    polarUpToDate = false;
    polarNormalized = false;
    phaseUpToDate = false;
}

float* ofxFft::copySignal(const float* source) {
    std::memcpy(signal.get(), source, sizeof(float) * signalSize);
    return signal.get();
}

float* ofxFft::copyReal(const float* source) {
    std::memcpy(real.get(), source, sizeof(float) * binCount);
    return real.get();
}

float* ofxFft::copyImaginary(const float* source) {
    if (source) std::memcpy(imaginary.get(), source, sizeof(float) * binCount);
    else std::memset(imaginary.get(), 0, sizeof(float) * binCount);
    return imaginary.get();
}

float* ofxFft::copyAmplitude(const float* source) {
    std::memcpy(amplitude.get(), source, sizeof(float) * binCount);
    return amplitude.get();
}

float* ofxFft::copyPhase(const float* source) {
    if (source) std::memcpy(phase.get(), source, sizeof(float) * binCount);
    else std::memset(phase.get(), 0, sizeof(float) * binCount);
    return phase.get();
}

void ofxFft::setSignal(const float* source) {
    clearUpdates();
    copySignal(source);
    signalUpToDate = true;
    signalNormalized = true;
}

void ofxFft::setSignal(const std::vector<float>& source) {
    if (source.size() >= size_t(signalSize)) {
        setSignal(source.data());
        return;
    }
    // Reading N values from a shorter vector would run past its end: take what it holds, then silence.
    ofLogError("ofxFft") << "setSignal(): " << source.size() << " samples given, " << signalSize
                         << " expected; the rest are taken as zeros";
    std::vector<float> padded(source);
    padded.resize(signalSize, 0.0f);
    setSignal(padded.data());
}

void ofxFft::setCartesian(const float* sourceReal, const float* sourceImaginary) {
    clearUpdates();
    copyReal(sourceReal);
    copyImaginary(sourceImaginary);
    cartesianUpToDate = true;
    cartesianNormalized = true;
}

void ofxFft::setPolar(const float* sourceAmplitude, const float* sourcePhase) {
    clearUpdates();
    copyAmplitude(sourceAmplitude);
    copyPhase(sourcePhase);
    polarUpToDate = true;
    polarNormalized = true;
    phaseUpToDate = true;
}

void ofxFft::prepareCartesian() {
    if (!cartesianUpToDate) {
        if (polarUpToDate) polarToCartesian();
        else executeFft();
    }
    if (!cartesianNormalized) normalizeCartesian();
}

void ofxFft::polarToCartesian() {
    for (int i = 0; i < binCount; i++) {
        real[i] = amplitude[i] * std::cos(phase[i]);
        imaginary[i] = amplitude[i] * std::sin(phase[i]);
    }
    cartesianUpToDate = true;
    cartesianNormalized = polarNormalized;
}

void ofxFft::normalizeCartesian() {
    const float factor = 2.0f / windowSum;
    for (int i = 0; i < binCount; i++) real[i] *= factor;
    for (int i = 0; i < binCount; i++) imaginary[i] *= factor;
    cartesianNormalized = true;
}

// The amplitudes only: the phase waits for getPhase (preparePhase).
void ofxFft::cartesianToPolar() {
    prepareCartesian();
    for (int i = 0; i < binCount; i++) amplitude[i] = std::sqrt(real[i] * real[i] + imaginary[i] * imaginary[i]);
    polarUpToDate = true;
    polarNormalized = cartesianNormalized;
}

void ofxFft::preparePolar() {
    if (!polarUpToDate) cartesianToPolar();
    if (!polarNormalized) normalizePolar();
}

// The polar form is up to date here; when its phase is not, the polar form came from the cartesian
// one, which is then up to date too (only setPolar makes the polar form without it, and it brings its phase).
void ofxFft::preparePhase() {
    preparePolar();
    if (phaseUpToDate) return;
    for (int i = 0; i < binCount; i++) phase[i] = std::atan2(imaginary[i], real[i]);
    phaseUpToDate = true;
}

void ofxFft::normalizePolar() {
    const float factor = 2.0f / windowSum;
    for (int i = 0; i < binCount; i++) amplitude[i] *= factor;
    polarNormalized = true;
}

void ofxFft::updateSignal() {
    prepareCartesian();
    executeIfft();
    signalUpToDate = true;
    signalNormalized = false;
}

void ofxFft::prepareSignal() {
    if (!signalUpToDate) updateSignal();
    if (!signalNormalized) normalizeSignal();
}

void ofxFft::normalizeSignal() {
    const float factor = windowSum / (2.0f * signalSize);
    for (int i = 0; i < signalSize; i++) signal[i] *= factor;
    signalNormalized = true;
}

float* ofxFft::getSignal() {
    prepareSignal();
    return signal.get();
}

void ofxFft::clampSignal() {
    prepareSignal();
    for (int i = 0; i < signalSize; i++) {
        if (signal[i] > 1) signal[i] = 1;
        else if (signal[i] < -1) signal[i] = -1;
    }
}

float* ofxFft::getReal() {
    prepareCartesian();
    return real.get();
}

float* ofxFft::getImaginary() {
    prepareCartesian();
    return imaginary.get();
}

float* ofxFft::getAmplitude() {
    preparePolar();
    return amplitude.get();
}

float* ofxFft::getPhase() {
    preparePhase();
    return phase.get();
}

float ofxFft::getAmplitudeAtBin(float bin) {
    preparePolar();
    if (std::isnan(bin)) return bin;  // no bin to look up (and no index to make from it)
    const int lo = int(ofClamp(std::floor(bin), 0, binCount - 1));
    const int hi = int(ofClamp(std::ceil(bin), 0, binCount - 1));
    // On a whole bin (or beyond either end) the range is empty: ofMap warns and gives amplitude[lo].
    return ofMap(bin, lo, hi, amplitude[lo], amplitude[hi]);
}

float ofxFft::getBinFromFrequency(float frequency, float sampleRate) {
    // The factor is the bin count B = N/2 + 1, not N/2, so Nyquist maps to B, one past the last bin: the
    // long-standing scale of this call, which callers rely on.
    return binCount * frequency / (sampleRate * 0.5f);
}

float ofxFft::getAmplitudeAtFrequency(float frequency, float sampleRate) {
    return getAmplitudeAtBin(getBinFromFrequency(frequency, sampleRate));
}
