#include "ofxFftw.h"

#include <cstring>
#include <new>
#include <string>

#include "fftwWisdom.h"

namespace {
// Set-up ofxFftw objects alive; fftwf_cleanup runs when the last one goes, so that destroying one object
// never pulls the planner state out from under another. Main thread only, like every FFTW call here.
int liveFftwObjects = 0;

float* allocateFftwBuffer(int count) {
    void* p = fftwf_malloc(sizeof(float) * size_t(count));
    if (!p) throw std::bad_alloc();
    return static_cast<float*>(p);
}
}  // namespace

ofxFftw::ofxFftw() {
    forwardPlan = nullptr;
}

ofxFftw::~ofxFftw() {
    if (forwardPlan) {
        fftwf_destroy_plan(forwardPlan);
        fftwf_free(forwardInput);
        fftwf_free(forwardOutput);
        fftwf_destroy_plan(inversePlan);
        fftwf_free(inverseInput);
        fftwf_free(inverseOutput);
        if (--liveFftwObjects == 0) fftwf_cleanup();
    }
}

void ofxFftw::setup(int size, ofxFftWindowType kind) {
    ofxFft::setup(size, kind);
    // The wisdom of earlier runs spares the measuring planner its trials; what it measures now is kept.
    const std::string wisdomFile = fftwWisdomPath();
    const std::string knownWisdom = fftwLoadWisdom(wisdomFile);
    // The measuring planner runs trial transforms on these fresh buffers; every execution fills its input
    // first, so nothing depends on what they hold.
    forwardInput = allocateFftwBuffer(signalSize);
    forwardOutput = allocateFftwBuffer(signalSize);
    forwardPlan = fftwf_plan_r2r_1d(signalSize, forwardInput, forwardOutput, FFTW_R2HC, FFTW_DESTROY_INPUT);
    inverseInput = allocateFftwBuffer(signalSize);
    inverseOutput = allocateFftwBuffer(signalSize);
    inversePlan = fftwf_plan_r2r_1d(signalSize, inverseInput, inverseOutput, FFTW_HC2R, FFTW_DESTROY_INPUT);
    fftwSaveWisdom(wisdomFile, knownWisdom);
    liveFftwObjects++;
}

void ofxFftw::executeFft() {
    // The window goes onto the plan's input copy, so the signal form stays as it was given.
    if (windowType == OF_FFT_WINDOW_RECTANGULAR) {
        std::memcpy(forwardInput, signal.get(), sizeof(float) * signalSize);
    } else {
        for (int i = 0; i < signalSize; i++) forwardInput[i] = signal[i] * window[i];
    }
    fftwf_execute(forwardPlan);

    // Half-complex layout: hc[k] = Re X[k] for k = 0 .. N/2, hc[N - k] = Im X[k] for 0 < k < N - k.
    copyReal(forwardOutput);
    const int n = signalSize;
    const int pairs = (n - 1) / 2;  // the k with 0 < k < N - k
    float* __restrict im = imaginary.get();
    const float* __restrict hc = forwardOutput + n;
    im[0] = 0;
    for (int k = 1; k <= pairs; k++) im[k] = hc[-k];
    if (n % 2 == 0) im[n / 2] = 0;
    cartesianUpToDate = true;
}

void ofxFftw::executeIfft() {
    const int n = signalSize;
    std::memcpy(inverseInput, real.get(), sizeof(float) * binCount);
    const int pairs = (n - 1) / 2;  // the k with 0 < k < N - k; inverseInput[N/2] keeps real[N/2]
    const float* __restrict im = imaginary.get();
    float* __restrict hc = inverseInput + n;
    for (int k = 1; k <= pairs; k++) hc[-k] = im[k];
    fftwf_execute(inversePlan);
    if (windowType != OF_FFT_WINDOW_RECTANGULAR) {
        for (int i = 0; i < n; i++) inverseOutput[i] *= inverseWindow[i];
    }
    copySignal(inverseOutput);
}
