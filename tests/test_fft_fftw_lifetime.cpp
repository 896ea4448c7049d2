// How ofxFftw uses FFTW over its life: which library calls it makes, in what order, and that one object
// going away leaves another working. FFTW's entry points are wrapped here to record the calls made from
// our code, then passed on to the library.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fftw3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fft_reference.h"
#include "noise.h"
#include "ofxFftw.h"

namespace {

std::vector<std::string> calls;

// The library itself, opened by name: with every FFTW call of the program defined here, the linker
// would not otherwise keep it.
template <class F>
F next(const char* name) {
    static void* library = dlopen("libfftw3f.so.3", RTLD_NOW | RTLD_LOCAL);
    void* symbol = library ? dlsym(library, name) : nullptr;
    if (!symbol) {
        std::fprintf(stderr, "cannot find %s in libfftw3f.so.3: %s\n", name, dlerror());
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

}  // namespace

extern "C" {
void* fftwf_malloc(size_t n) {
    calls.push_back("malloc");
    static auto real = next<void* (*)(size_t)>("fftwf_malloc");
    return real(n);
}
void fftwf_free(void* p) {
    calls.push_back("free");
    static auto real = next<void (*)(void*)>("fftwf_free");
    real(p);
}
fftwf_plan fftwf_plan_r2r_1d(int n, float* in, float* out, fftwf_r2r_kind kind, unsigned flags) {
    calls.push_back(std::string("plan ") + (kind == FFTW_R2HC ? "R2HC" : kind == FFTW_HC2R ? "HC2R" : "?") +
                    " flags " + std::to_string(flags) + " n " + std::to_string(n));
    static auto real = next<fftwf_plan (*)(int, float*, float*, fftwf_r2r_kind, unsigned)>("fftwf_plan_r2r_1d");
    return real(n, in, out, kind, flags);
}
void fftwf_execute(const fftwf_plan p) {
    calls.push_back("execute");
    static auto real = next<void (*)(const fftwf_plan)>("fftwf_execute");
    real(p);
}
void fftwf_destroy_plan(fftwf_plan p) {
    calls.push_back("destroy");
    static auto real = next<void (*)(fftwf_plan)>("fftwf_destroy_plan");
    real(p);
}
void fftwf_cleanup(void) {
    calls.push_back("cleanup");
    static auto real = next<void (*)(void)>("fftwf_cleanup");
    real();
}
}

namespace {

using Calls = std::vector<std::string>;

// The spectrum of a cosine centred on bin 5 read through the object: peak amplitude 0.5 there.
void expectWorking(ofxFft& fft) {
    fft.setSignal(testCosine(fft.getSignalSize(), 5, 0.5, 0));
    EXPECT_NEAR(fft.getAmplitude()[5], 0.5f, 1e-5);
    EXPECT_NEAR(fft.getAmplitude()[6], 0.0f, 1e-5);
}

}  // namespace

TEST(FftwLifetime, NeverSetUpTouchesNothing) {
    calls.clear();
    { ofxFftw never; }
    EXPECT_EQ(calls, Calls{});
}

TEST(FftwLifetime, CallsInOrderFromSetUpToDestruction) {
    calls.clear();
    std::unique_ptr<ofxFft> fft(ofxFft::create(64, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW));
    EXPECT_EQ(calls, (Calls{"malloc", "malloc", "plan R2HC flags 1 n 64", "malloc", "malloc",
                            "plan HC2R flags 1 n 64"}));

    calls.clear();
    fft->getAmplitude();  // the spectrum of silence: nothing to run
    fft->setSignal(whiteNoise(64, 1.0f, 1));
    fft->getAmplitude();
    fft->getPhase();
    EXPECT_EQ(calls, Calls{"execute"});  // no allocation per transform either

    calls.clear();
    fft.reset();
    EXPECT_EQ(calls, (Calls{"destroy", "free", "free", "destroy", "free", "free", "cleanup"}));
}

// FFTW's clean-up ends every plan in the process, so it waits for the last object.
TEST(FftwLifetime, CleanUpWaitsForTheLastObject) {
    std::unique_ptr<ofxFft> first(ofxFft::create(256, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    std::unique_ptr<ofxFft> second(ofxFft::create(256, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    calls.clear();
    first.reset();
    EXPECT_EQ(calls, (Calls{"destroy", "free", "free", "destroy", "free", "free"}));
    expectWorking(*second);

    calls.clear();
    second.reset();
    EXPECT_EQ(calls.back(), "cleanup");

    // FFTW starts afresh for an object made after the clean-up.
    std::unique_ptr<ofxFft> third(ofxFft::create(256, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    expectWorking(*third);
}
