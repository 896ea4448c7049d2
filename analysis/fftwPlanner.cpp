/*
 * Makes FFTW real-to-real plans bound to their own fftwf_malloc buffers: at once, from wisdom or
 * by estimate, or measured on a background thread that saves wisdom and then publishes the plan
 * through an atomic flag. Planner and destroy calls hold fftwPlannerLock; buffers are allocated
 * outside it.
 */
#include "fftwPlanner.h"

#include <new>
#include <system_error>
#include <utility>

#include "fftwWisdom.h"
#include "ofLog.h"

namespace {

float* allocateFftwBuffer(int count) {
    void* p = fftwf_malloc(sizeof(float) * size_t(count));
    if (!p) throw std::bad_alloc();
    return static_cast<float*>(p);
}

// Frees the input if the output allocation throws, so a failure leaks nothing.
FftwPlanBuffers allocatePlanBuffers(int n) {
    FftwPlanBuffers p;
    p.input = allocateFftwBuffer(n);
    try {
        p.output = allocateFftwBuffer(n);
    } catch (...) {
        fftwf_free(p.input);
        throw;
    }
    return p;
}

}  // namespace

FftwPlanBuffers fftwMakeQuickPlan(int n, fftwf_r2r_kind kind, bool& measured) {
    FftwPlanBuffers p = allocatePlanBuffers(n);
    auto lock = fftwPlannerLock();
    // With FFTW_WISDOM_ONLY the planner makes the measured plan from wisdom alone, or none; neither it nor
    // the estimate touches the buffers.
    p.plan = fftwf_plan_r2r_1d(n, p.input, p.output, kind, FFTW_DESTROY_INPUT | FFTW_WISDOM_ONLY);
    // A null plan from the wisdom-only call means wisdom lacked it, so the estimate planner fills
    // in.
    measured = p.plan != nullptr;
    if (!measured) p.plan = fftwf_plan_r2r_1d(n, p.input, p.output, kind, FFTW_DESTROY_INPUT | FFTW_ESTIMATE);
    return p;
}

// Also takes a partly filled struct, as measure passes one whose plan is null.
void fftwReleasePlan(FftwPlanBuffers& p) {
    if (p.plan) {
        auto lock = fftwPlannerLock();
        fftwf_destroy_plan(p.plan);
    }
    if (p.input) fftwf_free(p.input);
    if (p.output) fftwf_free(p.output);
    p = FftwPlanBuffers();
}

// If std::thread throws, the object has no thread and ready() stays false.
FftwBackgroundPlan::FftwBackgroundPlan(int n, fftwf_r2r_kind kind, std::string wisdomFile) {
    try {
        thread = std::thread([this, n, kind, file = std::move(wisdomFile)] { measure(n, kind, file); });
    } catch (const std::system_error& e) {
        // No thread to spare: the estimate plan stays in use rather than holding up start-up.
        ofLogVerbose("ofxFftw") << "FFTW plans not measured (" << e.what() << "): the quick plans stay";
    }
}

FftwBackgroundPlan::~FftwBackgroundPlan() {
    if (thread.joinable()) thread.join();
    fftwReleasePlan(measured);
}

void FftwBackgroundPlan::wait() {
    if (thread.joinable()) thread.join();
}

FftwPlanBuffers FftwBackgroundPlan::take() {
    // Leaves measured empty, so the destructor will not release a plan the caller now owns.
    return std::exchange(measured, FftwPlanBuffers());
}

void FftwBackgroundPlan::measure(int n, fftwf_r2r_kind kind, const std::string& wisdomFile) {
    FftwPlanBuffers p;
    try {
        p = allocatePlanBuffers(n);
    } catch (const std::bad_alloc&) {
        return;  // the quick plan stays
    }
    {
        auto lock = fftwPlannerLock();
        p.plan = fftwf_plan_r2r_1d(n, p.input, p.output, kind, FFTW_DESTROY_INPUT);
    }
    if (!p.plan) {
        fftwReleasePlan(p);
        return;
    }
    fftwSaveWisdom(wisdomFile);
    // Written before the release store, so an acquire load in ready() that sees true also sees the
    // plan.
    measured = p;
    done.store(true, std::memory_order_release);
}
