#pragma once
// The orbit camera. It follows the mouse by itself:
//   left-button drag    orbits around the target
//   right-button drag   zooms (drag down to move away, up to come closer)
//   'm' held during a left-button drag  pans the target with the view
//   double-click        returns to the starting view
// It reads the mouse on the kit's update event, so drags move the view once per frame. A drag only starts
// inside the viewport given to begin() and never while an overlay UI wants the mouse (ofUiWantsMouse), or
// when a listener before it consumed the press.
//
// The starting view looks at the origin along -z, from the distance at which the plane z = 0 shows one
// unit per pixel (it follows the viewport's height until the user zooms).

#include <chrono>

#include "ofCamera.h"
#include "ofEvents.h"

class ofEasyCam : public ofCamera {
public:
    ofEasyCam();
    ofEasyCam(const ofEasyCam&) = delete;
    ofEasyCam& operator=(const ofEasyCam&) = delete;

    void begin(const ofRectangle& viewport) override;
    void begin() override;

    // Back to the starting view.
    void reset();

    void setTarget(const ofVec3f& target);
    ofVec3f getTarget() const { return target; }
    // Fixes the orbit distance (the automatic one-unit-per-pixel distance no longer applies).
    void setDistance(float distance);
    float getDistance() const;

    void enableMouseInput();
    void disableMouseInput();
    bool getMouseInputEnabled() const { return mouseInputEnabled; }

protected:
    float clipReferenceDistance(const ofRectangle& viewport) const override;

private:
    enum class Drag { None, Left, Right };

    void onUpdate();
    bool onMousePressed(const ofMouseEventArgs& args);
    void onMouseReleased(const ofMouseEventArgs& args);
    void orbit(float dx, float dy);
    void pan(float dx, float dy);
    void zoom(float dy);
    void placeOnOrbit();
    ofRectangle mouseArea() const;

    ofVec3f target{0, 0, 0};
    float distance = 0;
    bool distanceFixed = false;  // false: one unit per pixel at the viewport's current height
    ofRectangle lastViewport;
    bool hasViewport = false;

    bool mouseInputEnabled = true;
    Drag drag = Drag::None;
    float lastMouseX = 0, lastMouseY = 0;
    std::chrono::steady_clock::time_point lastClickTime{};
    float lastClickX = -1e9f, lastClickY = -1e9f;

    ofEventListener updateListener, pressListener, releaseListener;
};
