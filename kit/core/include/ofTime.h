#pragma once
// The kit's frame counter and clocks. They work without a window: the run loop advances them
// (ofTimeControl.h), and tests can hold them.

#include <cstdint>

// Frames drawn so far: 0 during the first update, 1 during the second, and so on.
uint64_t ofGetFrameNum();

// Frames per second measured over the last frames drawn (0 until two frames have been drawn).
float ofGetFrameRate();

// Seconds that the last frame took, from the end of the one before it to its own end.
double ofGetLastFrameTime();

// Time since the kit's clock started: program start, restarted by the run loop before set-up.
float ofGetElapsedTimef();
uint64_t ofGetElapsedTimeMillis();
uint64_t ofGetElapsedTimeMicros();
void ofResetElapsedTimeCounter();

// Milliseconds since the computer started, as a 32-bit tick count (it wraps after about 49.7 days).
uint64_t ofGetSystemTime();
