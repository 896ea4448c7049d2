#pragma once
// FFT back end over KISS FFT's real-input transforms (even signal sizes only).

#include <kiss_fftr.h>

#include <memory>

#include "ofxFft.h"

class ofxFftBasic : public ofxFft {
public:
    ofxFftBasic() = default;
    ~ofxFftBasic() override;

protected:
    void setup(int signalSize, ofxFftWindowType windowType) override;
    void executeFft() override;
    void executeIfft() override;

    kiss_fftr_cfg forwardState = nullptr;
    kiss_fftr_cfg inverseState = nullptr;
    std::unique_ptr<float[]> windowedSignal;          // N samples: the windowed copy of the signal
    std::unique_ptr<kiss_fft_cpx[]> forwardSpectrum;  // B bins out of the forward transform
    std::unique_ptr<kiss_fft_cpx[]> inverseSpectrum;  // B bins into the inverse transform
};
