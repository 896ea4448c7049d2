#pragma once
// Holding the frame counter and the clocks of ofTime.h, so that tests can run frame-dependent code
// without a window. Only tests and benchmarks see this header.

#include <cstdint>

#include "ofTimeControl.h"

namespace ofTimeControl {

// Sets the frame counter; the loop counts on from here.
void setFrameNum(uint64_t frameNum);
// Holds ofGetElapsedTime* at this many seconds until useRealClocks().
void setElapsedTime(double seconds);
// Holds ofGetSystemTime at this tick until useRealClocks().
void setSystemTime(uint32_t millis);
// Back to the real clocks for elapsed and system time (the frame counter is left as it is).
void useRealClocks();

}  // namespace ofTimeControl
