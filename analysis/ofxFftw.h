#pragma once
// FFT back end over FFTW's single-precision real-to-real plans: a forward plan to FFTW's half-complex
// layout and an inverse plan back, both made once with the measuring planner.

#include <fftw3.h>

#include "ofxFft.h"

class ofxFftw : public ofxFft {
public:
    ofxFftw();
    // Releases the plans and buffers. When the last set-up ofxFftw goes, FFTW's global planner state is
    // released too (fftwf_cleanup), which ends every FFTW plan in the process, ours or not: keep no other
    // plan alive across that. An object that was never set up touches nothing of FFTW.
    ~ofxFftw() override;

protected:
    void setup(int signalSize, ofxFftWindowType windowType) override;
    void executeFft() override;
    void executeIfft() override;

    float* forwardInput = nullptr;    // N: windowed copy of the signal
    float* forwardOutput = nullptr;   // N: forward spectrum, half-complex layout
    float* inverseInput = nullptr;    // N: inverse spectrum, half-complex layout
    float* inverseOutput = nullptr;   // N: unscaled inverse
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;
};
