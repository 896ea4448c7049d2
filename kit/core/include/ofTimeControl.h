#pragma once
// The run loop's side of ofTime.h: it starts the clocks and counts the frames it draws.

namespace ofTimeControl {

// A run starts; the frame counter, the frame rate and the elapsed time start from zero.
void loopStarted();
// One more frame has been drawn; counts it and measures the frame rate.
void frameDrawn();

}  // namespace ofTimeControl
