#pragma once
// A back end with its insides open to tests: counts its transforms and shows the window arrays.

#include "ofxFftBasic.h"
#include "ofxFftw.h"

template <class BackEnd>
class FftProbe : public BackEnd {
public:
    FftProbe(int signalSize, ofxFftWindowType windowType) { this->setup(signalSize, windowType); }

    int forwardRuns = 0;
    int inverseRuns = 0;

    float* windowValues() { return this->window.get(); }
    float* inverseWindowValues() { return this->inverseWindow.get(); }
    float windowSumValue() const { return this->windowSum; }
    ofxFftWindowType storedWindowType() const { return this->windowType; }

    // The back end's own forward transform, unscaled, without the core's normalisation.
    void runForwardOnly() { this->executeFft(); }
    const float* rawReal() const { return this->real.get(); }
    const float* rawImaginary() const { return this->imaginary.get(); }
    // Whether the phase array holds the phase of the current spectrum (it is computed only on request).
    bool phaseComputed() const { return this->phaseUpToDate; }

protected:
    void executeFft() override {
        forwardRuns++;
        BackEnd::executeFft();
    }
    void executeIfft() override {
        inverseRuns++;
        BackEnd::executeIfft();
    }
};
