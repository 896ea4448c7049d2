#pragma once
// Plans made at once, and measured plans made on a thread of their own while the main thread transforms
// with the first; every planner call holds fftwPlannerLock.

#include <fftw3.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "fftwLock.h"

// An N-point real-to-real plan and the two fftwf_malloc buffers it is bound to.
struct FftwPlanBuffers {
    fftwf_plan plan = nullptr;
    float* input = nullptr;
    float* output = nullptr;
};

// A plan made at once on fresh buffers: the measured one where FFTW's wisdom already has it (`measured`
// is then true), else FFTW's estimate, which costs no trial transforms.
FftwPlanBuffers fftwMakeQuickPlan(int n, fftwf_r2r_kind kind, bool& measured);

// Destroys the plan and frees its buffers; leaves `p` empty. Nothing happens for an empty one.
void fftwReleasePlan(FftwPlanBuffers& p);

// Measures an N-point plan on a thread of its own, on buffers of its own (the measuring planner runs trial
// transforms on them), then adds what it learned to the wisdom file (unless `wisdomFile` is empty).
class FftwBackgroundPlan {
public:
    FftwBackgroundPlan(int n, fftwf_r2r_kind kind, std::string wisdomFile);
    // Waits for the measuring to end (it can't be interrupted: a few hundred milliseconds at most for the
    // program's size) and releases a plan that was never taken.
    ~FftwBackgroundPlan();
    FftwBackgroundPlan(const FftwBackgroundPlan&) = delete;
    FftwBackgroundPlan& operator=(const FftwBackgroundPlan&) = delete;

    // True once the measured plan can be taken; never blocks.
    bool ready() const { return done.load(std::memory_order_acquire); }
    void wait();
    // The measured plan, now the caller's; call once, after ready() or wait().
    FftwPlanBuffers take();

private:
    void measure(int n, fftwf_r2r_kind kind, const std::string& wisdomFile);

    FftwPlanBuffers measured;  // written by the thread before `done`, read by the owner after it
    std::atomic<bool> done{false};
    std::thread thread;  // last: it starts once the members above exist
};
