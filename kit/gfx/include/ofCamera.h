#pragma once
// A perspective camera: position and orientation in the world, field of view and clip planes.
// begin() replaces the projection and model-view matrices (and sets the viewport) until end() brings the
// previous ones back.

#include "ofRectangle.h"
#include "ofVec3f.h"

class ofCamera {
public:
    ofCamera() = default;
    virtual ~ofCamera() = default;

    void setFov(float degrees) { fov = degrees; }
    float getFov() const { return fov; }
    // 0 (the default) picks planes from the viewing distance (see getNearClip / getFarClip).
    void setNearClip(float distance) { nearClip = distance; }
    void setFarClip(float distance) { farClip = distance; }

    void setPosition(const ofVec3f& p) { position = p; }
    void setPosition(float x, float y, float z) { position = ofVec3f(x, y, z); }
    ofVec3f getPosition() const { return position; }
    // Turns the camera to look at `target`, keeping `up` as the screen's up direction.
    void lookAt(const ofVec3f& target, const ofVec3f& up = ofVec3f(0, 1, 0));

    // The camera's own axes in world space: right, up, and backward (it looks along -getZAxis()).
    ofVec3f getXAxis() const { return xAxis; }
    ofVec3f getYAxis() const { return yAxis; }
    ofVec3f getZAxis() const { return zAxis; }
    ofVec3f getLookAtDir() const { return -zAxis; }
    ofVec3f getUpDir() const { return yAxis; }

    // Draws through this camera into `viewport` (window pixels, top-left origin) / the current viewport.
    virtual void begin(const ofRectangle& viewport);
    virtual void begin();
    virtual void end();

protected:
    // Distance the automatic clip planes are chosen for; the orbit camera uses its orbit distance.
    virtual float clipReferenceDistance(const ofRectangle& viewport) const;
    void setAxes(const ofVec3f& x, const ofVec3f& y, const ofVec3f& z) {
        xAxis = x;
        yAxis = y;
        zAxis = z;
    }

    ofVec3f position{0, 0, 0};
    ofVec3f xAxis{1, 0, 0}, yAxis{0, 1, 0}, zAxis{0, 0, 1};
    float fov = 60;
    float nearClip = 0, farClip = 0;

private:
    bool active = false;
    int savedViewport[4] = {0, 0, 0, 0};
};
