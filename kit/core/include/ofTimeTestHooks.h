#pragma once
// Driving the frame counter and clocks of ofTime.h: the run loop's side, and a seam for tests that run
// frame-dependent code without a window.

#include <cstdint>

namespace ofTimeControl {

// Run loop: a run starts; the frame counter, the frame rate and the elapsed time start from zero.
void loopStarted();
// Run loop: one more frame has been drawn; counts it and measures the frame rate.
void frameDrawn();

// Tests: set the frame counter; the loop counts on from here.
void setFrameNum(uint64_t frameNum);
// Tests: hold ofGetElapsedTime* at this many seconds until useRealClocks().
void setElapsedTime(double seconds);
// Tests: hold ofGetSystemTime at this tick until useRealClocks().
void setSystemTime(uint32_t millis);
// Back to the real clocks for elapsed and system time (the frame counter is left as it is).
void useRealClocks();

}  // namespace ofTimeControl
