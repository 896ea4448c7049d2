#include "ofxFftw.h"

#include <cstring>
#include <utility>

#include "fftwWisdom.h"

namespace {
// Set-up ofxFftw objects alive; fftwf_cleanup runs when the last one goes, so that destroying one object
// never pulls the planner state out from under another. Counted under the planner lock.
int liveFftwObjects = 0;
}  // namespace

ofxFftw::ofxFftw() {
    forwardPlan = nullptr;
}

ofxFftw::~ofxFftw() {
    if (!forwardPlan) return;
    // The threads still measuring end first: they use the planner that the clean-up below releases.
    forwardMeasuring.reset();
    inverseMeasuring.reset();
    FftwPlanBuffers forward{forwardPlan, forwardInput, forwardOutput};
    fftwReleasePlan(forward);
    FftwPlanBuffers inverse{inversePlan, inverseInput, inverseOutput};
    fftwReleasePlan(inverse);
    auto lock = fftwPlannerLock();
    if (--liveFftwObjects == 0) fftwf_cleanup();
}

void ofxFftw::setup(int size, ofxFftWindowType kind) {
    ofxFft::setup(size, kind);
    // The wisdom of earlier runs gives the measured plans at once; what is measured now is kept.
    wisdomFile = fftwWisdomPath();
    fftwLoadWisdom(wisdomFile);
    const bool measured = makeQuickPlan(FFTW_R2HC, forwardPlan, forwardInput, forwardOutput);
    {
        auto lock = fftwPlannerLock();
        liveFftwObjects++;
    }
    // Started last: the measuring holds the planner lock for its whole length, which set-up must not wait for.
    if (!measured) forwardMeasuring = std::make_unique<FftwBackgroundPlan>(signalSize, FFTW_R2HC, wisdomFile);
}

bool ofxFftw::makeQuickPlan(fftwf_r2r_kind kind, fftwf_plan& plan, float*& input, float*& output) {
    bool measured = false;
    const FftwPlanBuffers quick = fftwMakeQuickPlan(signalSize, kind, measured);
    plan = quick.plan;
    input = quick.input;
    output = quick.output;
    return measured;
}

void ofxFftw::switchToMeasured(std::unique_ptr<FftwBackgroundPlan>& measuring, bool wait, fftwf_plan& plan,
                               float*& input, float*& output) {
    if (!measuring) return;
    if (wait) measuring->wait();
    if (!measuring->ready()) return;
    FftwPlanBuffers quick{plan, input, output};
    const FftwPlanBuffers measured = measuring->take();
    measuring.reset();  // its thread has ended
    plan = measured.plan;
    input = measured.input;
    output = measured.output;
    fftwReleasePlan(quick);
}

void ofxFftw::finishPlanning() {
    switchToMeasured(forwardMeasuring, true, forwardPlan, forwardInput, forwardOutput);
    switchToMeasured(inverseMeasuring, true, inversePlan, inverseInput, inverseOutput);
}

void ofxFftw::executeFft() {
    switchToMeasured(forwardMeasuring, false, forwardPlan, forwardInput, forwardOutput);
    // The window goes onto the plan's input copy, so the signal form stays as it was given.
    if (windowType == OF_FFT_WINDOW_RECTANGULAR) {
        std::memcpy(forwardInput, signal, sizeof(float) * signalSize);
    } else {
        for (int i = 0; i < signalSize; i++) forwardInput[i] = signal[i] * window[i];
    }
    fftwf_execute(forwardPlan);

    // Half-complex layout: hc[k] = Re X[k] for k = 0 .. N/2, hc[N - k] = Im X[k] for 0 < k < N - k.
    copyReal(forwardOutput);
    const int n = signalSize;
    const int pairs = (n - 1) / 2;  // the k with 0 < k < N - k
    float* __restrict im = imaginary;
    const float* __restrict hc = forwardOutput + n;
    im[0] = 0;
    for (int k = 1; k <= pairs; k++) im[k] = hc[-k];
    if (n % 2 == 0) im[n / 2] = 0;
    cartesianUpToDate = true;
}

void ofxFftw::executeIfft() {
    // Nothing in the program runs the inverse, so its plan costs nothing until it is first asked for.
    if (!inversePlan && !makeQuickPlan(FFTW_HC2R, inversePlan, inverseInput, inverseOutput)) {
        inverseMeasuring = std::make_unique<FftwBackgroundPlan>(signalSize, FFTW_HC2R, wisdomFile);
    }
    switchToMeasured(inverseMeasuring, false, inversePlan, inverseInput, inverseOutput);
    const int n = signalSize;
    std::memcpy(inverseInput, real, sizeof(float) * binCount);
    const int pairs = (n - 1) / 2;  // the k with 0 < k < N - k; inverseInput[N/2] keeps real[N/2]
    const float* __restrict im = imaginary;
    float* __restrict hc = inverseInput + n;
    for (int k = 1; k <= pairs; k++) hc[-k] = im[k];
    fftwf_execute(inversePlan);
    if (windowType != OF_FFT_WINDOW_RECTANGULAR) {
        for (int i = 0; i < n; i++) inverseOutput[i] *= inverseWindow[i];
    }
    copySignal(inverseOutput);
}
