// How ofxFftw uses FFTW over its life: which plans it makes on which thread, that each plan and buffer is
// released once; that the plan measured on a thread of its own takes over from the quick one with the same
// results; that the object can go while the measuring still runs; and that one object going away leaves
// another working. FFTW's entry points are wrapped here to record the calls made from our code, then passed
// on to the library. The measuring planner can be held at a gate, to watch the object between the two plans.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fft_probe.h"
#include "fft_reference.h"
#include "noise.h"
#include "ofxFftw.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace {

using Calls = std::vector<std::string>;

const std::thread::id testThread = std::this_thread::get_id();

std::mutex recording;  // guards everything below
Calls mainCalls;        // made on the test's thread
Calls measuringCalls;   // made on any other thread
std::map<fftwf_plan, std::string> planNames;
int mallocs = 0, frees = 0, plansMade = 0, plansDestroyed = 0, unknownDestroyed = 0;
bool gateClosed = false;
bool measuringAtGate = false;
std::condition_variable gateChanged;

void record(const std::string& call) {
    (std::this_thread::get_id() == testThread ? mainCalls : measuringCalls).push_back(call);
}

void clearCalls() {
    std::lock_guard<std::mutex> lock(recording);
    mainCalls.clear();
    measuringCalls.clear();
}

std::string flagNames(unsigned flags) {
    std::string names = flags & FFTW_DESTROY_INPUT ? "destroy input" : "keep input";
    if (flags & FFTW_WISDOM_ONLY) names += ", wisdom only";
    names += flags & FFTW_ESTIMATE ? ", estimate" : ", measure";
    return names;
}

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
    static auto real = next<void* (*)(size_t)>("fftwf_malloc");
    std::lock_guard<std::mutex> lock(recording);
    record("malloc");
    mallocs++;
    return real(n);
}
void fftwf_free(void* p) {
    static auto real = next<void (*)(void*)>("fftwf_free");
    std::lock_guard<std::mutex> lock(recording);
    record("free");
    if (p) frees++;
    real(p);
}
fftwf_plan fftwf_plan_r2r_1d(int n, float* in, float* out, fftwf_r2r_kind kind, unsigned flags) {
    static auto real = next<fftwf_plan (*)(int, float*, float*, fftwf_r2r_kind, unsigned)>("fftwf_plan_r2r_1d");
    const std::string name = std::string(kind == FFTW_R2HC ? "R2HC" : kind == FFTW_HC2R ? "HC2R" : "?") + " " +
                             std::to_string(n) + " (" + flagNames(flags) + ")";
    std::unique_lock<std::mutex> lock(recording);
    record("plan " + name);
    if (!(flags & (FFTW_ESTIMATE | FFTW_WISDOM_ONLY))) {
        measuringAtGate = true;
        gateChanged.notify_all();
        // Bounded, so that a failing test holding the gate ends instead of hanging.
        gateChanged.wait_for(lock, std::chrono::seconds(10), [] { return !gateClosed; });
        measuringAtGate = false;
    }
    lock.unlock();
    const fftwf_plan plan = real(n, in, out, kind, flags);
    lock.lock();
    if (plan) {
        planNames[plan] = name;
        plansMade++;
    } else {
        record("no plan");
    }
    return plan;
}
void fftwf_execute(const fftwf_plan p) {
    static auto real = next<void (*)(const fftwf_plan)>("fftwf_execute");
    {
        std::lock_guard<std::mutex> lock(recording);
        record("execute " + planNames[p]);
    }
    real(p);
}
void fftwf_destroy_plan(fftwf_plan p) {
    static auto real = next<void (*)(fftwf_plan)>("fftwf_destroy_plan");
    {
        std::lock_guard<std::mutex> lock(recording);
        if (planNames.count(p) == 0) unknownDestroyed++;
        record("destroy " + planNames[p]);
        planNames.erase(p);
        plansDestroyed++;
    }
    real(p);
}
void fftwf_cleanup(void) {
    static auto real = next<void (*)(void)>("fftwf_cleanup");
    {
        std::lock_guard<std::mutex> lock(recording);
        record("cleanup");
    }
    real();
}
}

namespace {

// Each test starts without wisdom, so its plans are measured; the wisdom it leaves goes with the folder.
class FftwLifetime : public ::testing::Test {
protected:
    TempFolder folder;
    ScopedEnv cacheHome{"XDG_CACHE_HOME", folder.path("cache")};

    void SetUp() override { clearCalls(); }
    void TearDown() override { openGate(); }

    static void closeGate() {
        std::lock_guard<std::mutex> lock(recording);
        gateClosed = true;
    }
    static void openGate() {
        std::lock_guard<std::mutex> lock(recording);
        gateClosed = false;
        gateChanged.notify_all();
    }
    // Waits (a few seconds at most) until a measuring planner is held at the closed gate.
    static bool measuringHeld() {
        std::unique_lock<std::mutex> lock(recording);
        return gateChanged.wait_for(lock, std::chrono::seconds(5), [] { return measuringAtGate; });
    }
    static Calls calls(const Calls& list) {
        std::lock_guard<std::mutex> lock(recording);
        return list;
    }
};

// What the wrappers have counted so far.
struct Totals {
    int mallocs, frees, plansMade, plansDestroyed, unknownDestroyed;
};
Totals totals() {
    std::lock_guard<std::mutex> lock(recording);
    return {mallocs, frees, plansMade, plansDestroyed, unknownDestroyed};
}

// The plans among the calls.
Calls plansIn(const Calls& list) {
    Calls plans;
    std::copy_if(list.begin(), list.end(), std::back_inserter(plans),
                 [](const std::string& call) { return call.rfind("plan ", 0) == 0; });
    return plans;
}

// The spectrum of a cosine centred on bin 5 read through the object: peak amplitude 0.5 there.
void expectWorking(ofxFft& fft) {
    fft.setSignal(testCosine(fft.getSignalSize(), 5, 0.5, 0));
    EXPECT_NEAR(fft.getAmplitude()[5], 0.5f, 1e-5);
    EXPECT_NEAR(fft.getAmplitude()[6], 0.0f, 1e-5);
}

const std::string kMeasured64 = "R2HC 64 (destroy input, measure)";

}  // namespace

TEST_F(FftwLifetime, NeverSetUpTouchesNothing) {
    { ofxFftw never; }
    EXPECT_EQ(calls(mainCalls), Calls{});
    EXPECT_EQ(calls(measuringCalls), Calls{});
}

// Set-up plans the forward transform at once on the caller's thread, without measuring (that would hold
// up the start), and measures it on a thread of its own; the inverse is planned when first used; the
// transforms allocate and plan nothing. When the object goes, every plan it made is destroyed once and
// every buffer freed once, on the caller's thread, and FFTW is cleaned up after them.
TEST_F(FftwLifetime, PlansAreMadeAndFreedOnceOnTheRightThreads) {
    const Totals before = totals();
    std::unique_ptr<ofxFftw> fft(static_cast<ofxFftw*>(ofxFft::create(64, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW)));
    fft->finishPlanning();
    // A plan that measures (wisdom alone can't) would hold up the start on this thread.
    const auto measures = [](const std::string& call) {
        return call.find(", measure)") != std::string::npos && call.find("wisdom only") == std::string::npos;
    };
    const Calls setUp = plansIn(calls(mainCalls));
    ASSERT_FALSE(setUp.empty());
    EXPECT_TRUE(std::none_of(setUp.begin(), setUp.end(), measures)) << setUp.back();
    EXPECT_TRUE(std::none_of(setUp.begin(), setUp.end(),
                             [](const std::string& call) { return call.find("HC2R") != std::string::npos; }))
        << "the inverse waits for its first use";
    EXPECT_EQ(plansIn(calls(measuringCalls)), Calls{"plan " + kMeasured64});

    clearCalls();
    fft->setSignal(whiteNoise(64, 1.0f, 1));
    fft->getAmplitude();
    fft->getPhase();
    const Calls transform = calls(mainCalls);
    EXPECT_EQ(std::count(transform.begin(), transform.end(), "malloc"), 0);
    EXPECT_TRUE(plansIn(transform).empty());
    EXPECT_EQ(transform.back(), "execute " + kMeasured64);

    clearCalls();
    const std::vector<float> re(fft->getReal(), fft->getReal() + fft->getBinSize());
    const std::vector<float> im(fft->getImaginary(), fft->getImaginary() + fft->getBinSize());
    fft->setCartesian(re.data(), im.data());
    fft->getSignal();
    fft->finishPlanning();
    const Calls inverse = plansIn(calls(mainCalls));
    ASSERT_FALSE(inverse.empty()) << "the inverse is planned when first used";
    EXPECT_TRUE(std::none_of(inverse.begin(), inverse.end(), measures)) << inverse.back();

    clearCalls();
    fft.reset();
    const Calls gone = calls(mainCalls);
    EXPECT_EQ(calls(measuringCalls), Calls{});
    EXPECT_EQ(std::count(gone.begin(), gone.end(), "cleanup"), 1);
    EXPECT_EQ(gone.back(), "cleanup");
    const Totals after = totals();
    EXPECT_EQ(after.plansMade - before.plansMade, 4) << "quick and measured, forward and inverse";
    EXPECT_EQ(after.plansDestroyed - before.plansDestroyed, 4);
    EXPECT_EQ(after.mallocs - before.mallocs, after.frees - before.frees);
    EXPECT_EQ(after.unknownDestroyed, before.unknownDestroyed) << "a plan destroyed twice";
}

// A later object finds the measured plan in the wisdom the first one kept, and measures nothing.
TEST_F(FftwLifetime, WisdomGivesTheMeasuredPlanAtOnce) {
    { std::unique_ptr<ofxFft> first(ofxFft::create(64, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW)); }
    clearCalls();
    std::unique_ptr<ofxFft> fft(ofxFft::create(64, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    expectWorking(*fft);
    fft.reset();
    const std::string fromWisdom = "R2HC 64 (destroy input, wisdom only, measure)";
    EXPECT_EQ(calls(mainCalls), (Calls{"malloc", "malloc", "plan " + fromWisdom, "execute " + fromWisdom,
                                       "destroy " + fromWisdom, "free", "free", "cleanup"}));
    EXPECT_EQ(calls(measuringCalls), Calls{});
}

// At the program's size and window, the quick plan and the measured one give the same amplitudes as
// KISS FFT within the tolerance the back ends are held to.
TEST_F(FftwLifetime, TheMeasuredPlanTakesOverWithTheSameResults) {
    const int n = 16384, b = n / 2 + 1;
    const std::vector<float> x = whiteNoise(n, 1.0f, 11);
    FftProbe<ofxFftBasic> kiss(n, OF_FFT_WINDOW_HAMMING);
    kiss.setSignal(x);
    const std::vector<float> want(kiss.getAmplitude(), kiss.getAmplitude() + b);

    closeGate();
    FftProbe<ofxFftw> fftw(n, OF_FFT_WINDOW_HAMMING);
    ASSERT_TRUE(measuringHeld());
    const std::string quick = "R2HC 16384 (destroy input, estimate)";
    const std::string measured = "R2HC 16384 (destroy input, measure)";
    for (const std::string& plan : {quick, measured}) {
        SCOPED_TRACE(plan);
        if (plan == measured) {
            openGate();
            fftw.finishPlanning();
        }
        clearCalls();
        fftw.setSignal(x);
        const float* amplitude = fftw.getAmplitude();
        EXPECT_EQ(calls(mainCalls).back(), "execute " + plan);
        for (int k = 0; k < b; k++) ASSERT_NEAR(want[k], amplitude[k], 1e-6f) << k;
    }
}

// The object goes while its plan is still being measured: the destruction waits for the measuring
// (it can't be cut short) and then releases everything, the measured plan that was never used too.
TEST_F(FftwLifetime, GoingWhileMeasuringWaitsAndReleasesEverything) {
    const Totals before = totals();
    closeGate();
    auto fft = std::make_unique<FftProbe<ofxFftw>>(64, OF_FFT_WINDOW_RECTANGULAR);
    ASSERT_TRUE(measuringHeld());
    expectWorking(*fft);

    clearCalls();
    auto gone = std::async(std::launch::async, [&fft] { fft.reset(); });
    EXPECT_EQ(gone.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    openGate();
    ASSERT_EQ(gone.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The destruction ran on the async thread, so its calls are among the "measuring" ones.
    const Calls goneCalls = calls(measuringCalls);
    ASSERT_FALSE(goneCalls.empty());
    EXPECT_EQ(goneCalls.back(), "cleanup");

    const Totals after = totals();
    EXPECT_EQ(after.mallocs - before.mallocs, after.frees - before.frees);
    EXPECT_EQ(after.plansMade - before.plansMade, 2);  // the quick plan and the measured one
    EXPECT_EQ(after.plansDestroyed - before.plansDestroyed, 2);
    EXPECT_EQ(after.unknownDestroyed, before.unknownDestroyed);
}

// FFTW's clean-up ends every plan in the process, so it waits for the last object.
TEST_F(FftwLifetime, CleanUpWaitsForTheLastObject) {
    std::unique_ptr<ofxFft> first(ofxFft::create(256, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    std::unique_ptr<ofxFft> second(ofxFft::create(256, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    clearCalls();
    first.reset();
    const Calls firstGone = calls(mainCalls);
    EXPECT_EQ(std::count(firstGone.begin(), firstGone.end(), "cleanup"), 0) << firstGone.back();
    expectWorking(*second);

    second.reset();
    EXPECT_EQ(calls(mainCalls).back(), "cleanup");

    // FFTW starts afresh for an object made after the clean-up.
    std::unique_ptr<ofxFft> third(ofxFft::create(256, OF_FFT_WINDOW_RECTANGULAR, OF_FFT_FFTW));
    expectWorking(*third);
}
