#pragma once
// FFT back end over FFTW's single-precision real-to-real plans: a forward plan to FFTW's half-complex
// layout and an inverse plan back, the inverse made only when first used.
//
// A plan is made at once: the measured one where FFTW's wisdom (kept between runs, fftwWisdom.h) has it,
// else FFTW's estimate, and then the measured one is made on a thread of its own and takes over at the
// next transform once it is ready. So a first run starts without waiting for the measuring planner, and
// later runs start with the measured plans.

#include <fftw3.h>

#include <memory>
#include <string>

#include "fftwPlanner.h"
#include "ofxFft.h"

class ofxFftw : public ofxFft {
public:
    ofxFftw();
    // Waits for plans still being measured, then releases the plans and buffers. When the last set-up
    // ofxFftw goes, FFTW's global planner state is released too (fftwf_cleanup), which ends every FFTW
    // plan in the process, ours or not: keep no other plan alive across that. An object that was never
    // set up touches nothing of FFTW.
    ~ofxFftw() override;

    // Waits for plans still being measured and transforms with them from now on.
    void finishPlanning();

protected:
    void setup(int signalSize, ofxFftWindowType windowType) override;
    void executeFft() override;
    void executeIfft() override;

    float* forwardInput = nullptr;    // N: windowed copy of the signal
    float* forwardOutput = nullptr;   // N: forward spectrum, half-complex layout
    float* inverseInput = nullptr;    // N: inverse spectrum, half-complex layout; null until first used
    float* inverseOutput = nullptr;   // N: unscaled inverse
    fftwf_plan forwardPlan = nullptr;
    fftwf_plan inversePlan = nullptr;

private:
    // Makes a plan at once on fresh buffers; true when it is the measured one (from wisdom).
    bool makeQuickPlan(fftwf_r2r_kind kind, fftwf_plan& plan, float*& input, float*& output);
    // Switches to the measured plan when it is ready (or after waiting for it); its buffers come with it.
    static void switchToMeasured(std::unique_ptr<FftwBackgroundPlan>& measuring, bool wait, fftwf_plan& plan,
                                 float*& input, float*& output);

    std::string wisdomFile;
    std::unique_ptr<FftwBackgroundPlan> forwardMeasuring;
    std::unique_ptr<FftwBackgroundPlan> inverseMeasuring;
};
