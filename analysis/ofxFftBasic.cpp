/*
 * Implements the KISS FFT back end for ofxFft. setup runs the base set-up, then makes forward and
 * inverse real-transform states for even sizes of at least 2, plus scratch arrays. executeFft
 * windows a copy of the signal and writes unscaled bins into real and imaginary. executeIfft runs
 * the inverse and divides the window back out. When a state is missing, each transform writes
 * zeros instead.
 */
#include "ofxFftBasic.h"

#include <cstdlib>
#include <cstring>

#include "ofLog.h"

ofxFftBasic::~ofxFftBasic() {
    kiss_fftr_free(forwardState);
    kiss_fftr_free(inverseState);
}

void ofxFftBasic::setup(int size, ofxFftWindowType kind) {
    ofxFft::setup(size, kind);
    // Odd or too small sizes skip allocation and leave both states null.
    if (signalSize >= 2 && signalSize % 2 == 0) {
        forwardState = kiss_fftr_alloc(signalSize, 0, nullptr, nullptr);
        inverseState = kiss_fftr_alloc(signalSize, 1, nullptr, nullptr);
    }
    if (!forwardState || !inverseState) {
        // KISS FFT's real transform exists only for even sizes; the transforms then leave the forms at zero.
        ofLogError("ofxFftBasic") << "no KISS FFT real transform for signal size " << signalSize
                                  << " (it must be even and at least 2)";
    }
    windowedSignal = std::make_unique<float[]>(signalSize);
    forwardSpectrum = std::make_unique<kiss_fft_cpx[]>(binCount);
    inverseSpectrum = std::make_unique<kiss_fft_cpx[]>(binCount);
}

void ofxFftBasic::executeFft() {
    if (forwardState) {
        // The window goes onto a copy, so the signal form stays as it was given.
        if (windowType == OF_FFT_WINDOW_RECTANGULAR) {
            std::memcpy(windowedSignal.get(), signal.get(), sizeof(float) * signalSize);
        } else {
            for (int i = 0; i < signalSize; i++) windowedSignal[i] = signal[i] * window[i];
        }
        kiss_fftr(forwardState, windowedSignal.get(), forwardSpectrum.get());
        // For N = 8 the real transform gives 5 bins, exactly binCount, so every bin is filled.
        for (int k = 0; k < binCount; k++) {
            real[k] = forwardSpectrum[k].r;
            imaginary[k] = forwardSpectrum[k].i;
        }
    } else {
        std::memset(real.get(), 0, sizeof(float) * binCount);
        std::memset(imaginary.get(), 0, sizeof(float) * binCount);
    }
    // The flag is set on the zero path too, so prepareCartesian does not retry; it then scales by
    // 2 / windowSum.
    cartesianUpToDate = true;
}

void ofxFftBasic::executeIfft() {
    if (inverseState) {
        for (int k = 0; k < binCount; k++) {
            inverseSpectrum[k].r = real[k];
            inverseSpectrum[k].i = imaginary[k];
        }
        kiss_fftri(inverseState, inverseSpectrum.get(), signal.get());
        if (windowType != OF_FFT_WINDOW_RECTANGULAR) {
            for (int i = 0; i < signalSize; i++) signal[i] *= inverseWindow[i];
        }
    } else {
        std::memset(signal.get(), 0, sizeof(float) * signalSize);
    }
    // updateSignal clears signalNormalized after this, so normalizeSignal then scales by windowSum
    // / (2N).
    signalUpToDate = true;
}
