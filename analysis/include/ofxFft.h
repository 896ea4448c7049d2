#pragma once
// Real-input FFT object: one block of N samples held in three forms that are converted lazily.
//
//   signal     N time-domain samples
//   cartesian  real and imaginary parts of the B = N/2 + 1 bins
//   polar      amplitude and phase of the same bins
//
// Each form carries two flags: "up to date" (it reflects the form that was set last) and "normalised" (it is
// on the reference scale). A form is computed only when asked for and out of date, so any number of
// accessor calls after one setSignal() cost one transform. The phase has an up-to-date flag of its own:
// the amplitude is what a frame reads, so the arc tangents are computed only when getPhase() asks.
// Spectra are scaled by 2 / windowSum, which makes a sinusoid of peak amplitude A centred on a bin read A
// there; the back ends' transforms are unscaled and all scaling happens here.
//
// Objects are made by create(), which picks the back end (KISS FFT or FFTW) and sets the object up once.
// Every array accessor returns a pointer into the object's own storage: it stays valid while the object
// lives and its contents change when that form is next computed or set. Not safe for concurrent use.

#include <memory>
#include <vector>

enum ofxFftWindowType : int {
    OF_FFT_WINDOW_RECTANGULAR = 0,
    OF_FFT_WINDOW_BARTLETT = 1,
    OF_FFT_WINDOW_HANN = 2,
    OF_FFT_WINDOW_HAMMING = 3,
    OF_FFT_WINDOW_SINE = 4,
};

enum ofxFftImplementation : int {
    OF_FFT_BASIC = 0,  // KISS FFT
    OF_FFT_FFTW = 1,   // FFTW, single precision
};

class ofxFft {
public:
    // A new object of the chosen back end, set up for signalSize samples (even, at least 2) and the given
    // window. Null for an unknown back end. The caller owns it and deletes it through the virtual
    // destructor: hold it in a std::unique_ptr<ofxFft> at once, as ofxEasyFft does.
    static ofxFft* create(int signalSize, ofxFftWindowType windowType, ofxFftImplementation implementation);

    ofxFft(const ofxFft&) = delete;
    ofxFft& operator=(const ofxFft&) = delete;
    virtual ~ofxFft();

    int getBinSize() const { return binCount; }      // B = N/2 + 1
    int getSignalSize() const { return signalSize; }  // N

    // Rebuilds the window, its sum and its inverse. Forms already computed stay as they are.
    void setWindowType(ofxFftWindowType windowType);

    // Each setter takes the given form as up to date and on the reference scale; the other forms go out of
    // date. setSignal reads N values, the others B values each; a null second array means zeros.
    void setSignal(const float* signal);
    void setSignal(const std::vector<float>& signal);  // N values; a shorter vector is logged and zero-padded
    void setCartesian(const float* real, const float* imaginary = nullptr);
    void setPolar(const float* amplitude, const float* phase = nullptr);

    float* getSignal();     // N samples, after the inverse transform if needed
    void clampSignal();     // brings the signal up to date and holds every sample within -1 .. 1
    float* getReal();       // B values
    float* getImaginary();  // B values
    float* getAmplitude();  // B values
    float* getPhase();      // B values, radians in -pi .. pi

    // Linear interpolation between the two bins around a fractional bin index.
    float getAmplitudeAtBin(float bin);
    // Fractional bin index of a frequency: frequency / (sampleRate / 2) * B, with B = N/2 + 1 bins.
    float getBinFromFrequency(float frequency, float sampleRate);
    float getAmplitudeAtFrequency(float frequency, float sampleRate);

protected:
    ofxFft() = default;

    // Allocates the arrays and builds the window. Runs once, from create(); each back end runs this first
    // and then makes its own buffers.
    virtual void setup(int signalSize, ofxFftWindowType windowType);
    // signal x window -> unscaled real, imaginary; sets cartesianUpToDate.
    virtual void executeFft() = 0;
    // real, imaginary -> unscaled inverse x inverseWindow -> signal.
    virtual void executeIfft() = 0;

    void clear();  // zeroes all five data arrays; flags untouched
    void clearUpdates();

    // Plain copies into the object's arrays; flags untouched.
    float* copySignal(const float* source);
    float* copyReal(const float* source);
    float* copyImaginary(const float* source);
    float* copyAmplitude(const float* source);
    float* copyPhase(const float* source);

    void prepareCartesian();
    void polarToCartesian();
    void normalizeCartesian();
    void cartesianToPolar();
    void preparePolar();
    void preparePhase();
    void normalizePolar();
    void updateSignal();
    void prepareSignal();
    void normalizeSignal();

    ofxFftWindowType windowType = OF_FFT_WINDOW_RECTANGULAR;
    float windowSum = 0;
    std::unique_ptr<float[]> window;
    std::unique_ptr<float[]> inverseWindow;

    std::unique_ptr<float[]> signal;
    bool signalUpToDate = false;
    bool signalNormalized = false;
    int signalSize = 0;
    int binCount = 0;

    std::unique_ptr<float[]> real;
    std::unique_ptr<float[]> imaginary;
    bool cartesianUpToDate = false;
    bool cartesianNormalized = false;

    std::unique_ptr<float[]> amplitude;
    std::unique_ptr<float[]> phase;
    bool polarUpToDate = false;
    bool polarNormalized = false;
    // `phase` reflects the form that was set last. Set with the polar form by setPolar (and by setup: the
    // phase of silence); otherwise only by getPhase. Cleared wherever polarUpToDate is.
    bool phaseUpToDate = false;
};
