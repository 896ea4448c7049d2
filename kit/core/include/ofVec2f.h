/*
 * A plain pair of floats, zero by default, with exact component-wise equality and no arithmetic.
 */
#pragma once
// Two-float vector, for texture coordinates.

struct ofVec2f {
    float x = 0, y = 0;

    ofVec2f() = default;
    ofVec2f(float x_, float y_) : x(x_), y(y_) {}

    bool operator==(const ofVec2f& o) const { return x == o.x && y == o.y; }
    bool operator!=(const ofVec2f& o) const { return !(*this == o); }
};
