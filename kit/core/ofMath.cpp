/*
 * Maps a value linearly from one range to another, with optional clamping to the output range;
 * also clamps plainly and draws random floats from std::rand, whose shared seed the two
 * ofSeedRandom calls set.
 */
#include "ofMath.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "ofLog.h"

float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax, bool clamp) {
    // An input range narrower than one float epsilon would divide by almost zero, so a warning is
    // logged and outputMin is returned.
    if (std::fabs(inputMin - inputMax) < 1.1920929e-7f) {
        ofLogWarning("ofMath") << "ofMap(): avoiding possible divide by zero, check inputMin and inputMax: "
                               << inputMin << " " << inputMax;
        return outputMin;
    }
    float out = (value - inputMin) / (inputMax - inputMin) * (outputMax - outputMin) + outputMin;
    if (clamp) {
        // A reversed output range clamps against swapped bounds: mapping 15 from 0..10 to 1..0
        // gives -0.5, which is clamped up to 0.
        if (outputMax < outputMin) {
            if (out < outputMax) out = outputMax;
            else if (out > outputMin) out = outputMin;
        } else {
            if (out > outputMax) out = outputMax;
            else if (out < outputMin) out = outputMin;
        }
    }
    return out;
}

float ofClamp(float value, float min, float max) {
    return value < min ? min : value > max ? max : value;
}

float ofRandom(float a, float b) {
    if (a == b) return a;
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    // 15 random bits (0..32767) whatever RAND_MAX is, so the larger bound is never reached.
    const int r = std::rand() & 0x7fff;
    // With lo 0 and hi 1, r 16384 gives 0.5, and r 32767 gives about 0.99997.
    return (hi - lo) * static_cast<float>(r) / 32768.0f + lo;
}

float ofRandom(float max) { return ofRandom(0.0f, max); }

void ofSeedRandom() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    // Mixing in the process id gives two processes started in the same clock tick different seeds.
    std::srand(static_cast<unsigned>(now) ^ (static_cast<unsigned>(::getpid()) << 16));
}

void ofSeedRandom(int seed) { std::srand(static_cast<unsigned>(seed)); }
