#pragma once
// Tests: the clock that spaces the logger's counts of folded repeats.

namespace ofLogControl {

// Hold the logger's clock at this many seconds until useRealClock(). When the clock was not held before,
// the next count is due a second after this time at the earliest.
void setClock(double seconds);
// Back to the steady clock.
void useRealClock();

}  // namespace ofLogControl
