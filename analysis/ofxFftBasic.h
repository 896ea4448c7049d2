#pragma once
// FFT back end over KISS FFT's real-input transforms (even signal sizes only).

#include <kiss_fftr.h>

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
    float* windowedSignal = nullptr;           // N samples: the windowed copy of the signal
    kiss_fft_cpx* forwardSpectrum = nullptr;   // B bins out of the forward transform
    kiss_fft_cpx* inverseSpectrum = nullptr;   // B bins into the inverse transform
};
