#pragma once
// An axis-aligned rectangle: position of its top-left corner and its size, in window pixels (y down).

#include "ofVec3f.h"

struct ofRectangle {
    float x = 0, y = 0, width = 0, height = 0;

    ofRectangle() = default;
    ofRectangle(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    float getX() const { return x; }
    float getY() const { return y; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    float getLeft() const { return width < 0 ? x + width : x; }
    float getRight() const { return width < 0 ? x : x + width; }
    float getTop() const { return height < 0 ? y + height : y; }
    float getBottom() const { return height < 0 ? y : y + height; }
    ofVec3f getPosition() const { return {x, y, 0}; }
    ofVec3f getCenter() const { return {x + width / 2, y + height / 2, 0}; }
    float getAspectRatio() const { return height != 0 ? width / height : 0; }

    void set(float x_, float y_, float w, float h) { *this = ofRectangle(x_, y_, w, h); }

    // Edges included on the top-left, excluded on the bottom-right, so that rectangles side by side
    // never both hold a point.
    bool inside(float px, float py) const {
        return px >= getLeft() && px < getRight() && py >= getTop() && py < getBottom();
    }

    bool operator==(const ofRectangle& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const ofRectangle& o) const { return !(*this == o); }
};
