/*
 * Three-float vector with component-wise arithmetic, dot and cross products, length and
 * normalising. Operators return new values, and only the compound assignments change the vector in
 * place.
 */
#pragma once
// Three-float vector for vertices and drawing positions.

#include <cmath>

struct ofVec3f {
    float x = 0, y = 0, z = 0;

    ofVec3f() = default;
    // z defaults to 0, so ofVec3f(1, 2) is the point (1, 2, 0).
    ofVec3f(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}

    ofVec3f operator+(const ofVec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ofVec3f operator-(const ofVec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ofVec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    ofVec3f operator/(float s) const { return {x / s, y / s, z / s}; }
    ofVec3f operator-() const { return {-x, -y, -z}; }
    ofVec3f& operator+=(const ofVec3f& o) { x += o.x; y += o.y; z += o.z; return *this; }
    ofVec3f& operator-=(const ofVec3f& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    ofVec3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const ofVec3f& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const ofVec3f& o) const { return !(*this == o); }

    float dot(const ofVec3f& o) const { return x * o.x + y * o.y + z * o.z; }
    // Cross product in component order: (1,0,0) crossed with (0,1,0) gives (0,0,1).
    ofVec3f getCrossed(const ofVec3f& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    ofVec3f getNormalized() const {
        const float l = length();
        // A zero-length vector comes back unchanged instead of being divided by zero.
        return l > 0 ? *this / l : *this;
    }
};
