/*
 * Hands out one program-wide mutex, created on first call, locked for the caller.
 */
#include "fftwLock.h"

std::unique_lock<std::mutex> fftwPlannerLock() {
    static std::mutex planner;
    return std::unique_lock<std::mutex>(planner);
}
