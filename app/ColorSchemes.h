#pragma once
// The six preset colour schemes that key 'c' picks from.

#include "ofColor.h"

struct ColorScheme {
    ofColor peak;   // the loudest band
    ofColor quiet;  // a silent band
    ofColor loud;   // a band at "Max Volume"
};

constexpr int kNumColorSchemes = 6;

// The scheme with that number, or nullptr outside 0..kNumColorSchemes-1.
const ColorScheme* findColorScheme(int scheme);
