#pragma once
// Pixel checks shared by the scene and overlay tests: a known background to draw over, colours compared
// with a tolerance, and what a translucent colour gives over that background.

#include <cmath>
#include <cstdlib>
#include <string>

#include "ofAppRunner.h"
#include "ofColor.h"
#include "ofGraphics.h"

namespace overlay_pixels {

const ofColor kBackground(50, 50, 50, 255);

// Covers the window with kBackground and leaves the colour white, as the application leaves it before
// the scene.
inline void fillBackground() {
    ofPushStyle();
    ofFill();
    ofSetRectMode(OF_RECTMODE_CORNER);  // the drawing state outlives a test's window
    ofSetColor(kBackground);
    ofRect(0, 0, static_cast<float>(ofGetWidth()), static_cast<float>(ofGetHeight()));
    ofPopStyle();
    ofSetColor(255);
}

inline bool near(const ofColor& a, const ofColor& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string describe(const ofColor& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// What a translucent colour gives over the background.
inline ofColor over(const ofColor& c, const ofColor& background = kBackground) {
    const auto mix = [&](int src, int dst) {
        return static_cast<unsigned char>(std::lround((src * c.a + dst * (255 - c.a)) / 255.0));
    };
    return ofColor(mix(c.r, background.r), mix(c.g, background.g), mix(c.b, background.b), 255);
}

}  // namespace overlay_pixels
