#pragma once
// FFTW's planner, its wisdom and its clean-up are not thread-safe; only fftwf_execute is. Every such call in
// the program holds this one lock, so that a plan can be measured on a thread of its own while the main
// thread transforms with a plan made at once.

#include <mutex>

// Held around every FFTW call other than fftwf_execute, fftwf_malloc and fftwf_free.
std::unique_lock<std::mutex> fftwPlannerLock();
