#pragma once
// Scalar helpers: π, linear mapping, clamping, random numbers.

// π and 2π in double precision, and 2π rounded to single precision as the angle maps take it.
constexpr double OF_PI = 3.141592653589793;
constexpr double OF_TWO_PI = 6.283185307179586;
constexpr float OF_TWO_PI_F = 6.2831855f;
static_assert(OF_TWO_PI == 2 * OF_PI && OF_TWO_PI_F == static_cast<float>(OF_TWO_PI), "one pi, two precisions");

// Maps value from [inputMin, inputMax] to [outputMin, outputMax]. With clamp the result stays inside the
// output range (which may fall as well as rise). An empty input range logs a warning under "ofMath" and
// gives outputMin.
float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax, bool clamp = false);

float ofClamp(float value, float min, float max);

// A value in [min(a, b), max(a, b)) from the C library's rand(), reduced to 15 bits so the spread is the
// same on every platform; a when a == b.
float ofRandom(float a, float b);
// ofRandom(0, max).
float ofRandom(float max);
// Seeds rand(), and so ofRandom, from the clock and the process id, so each run draws its own numbers.
// The kit does this once when it opens the window.
void ofSeedRandom();
// Seeds rand() with a fixed value: the same numbers every time.
void ofSeedRandom(int seed);
