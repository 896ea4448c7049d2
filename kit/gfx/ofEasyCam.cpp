#include "ofEasyCam.h"

#include <algorithm>
#include <cmath>

#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofMath.h"

namespace {

constexpr auto kDoubleClickTime = std::chrono::milliseconds(300);
constexpr float kDoubleClickDistance = 4;  // pixels the second click may be away from the first
constexpr float kMinDistance = 0.01f, kMaxDistance = 1e7f;

// v turned by `degrees` about the unit `axis` (Rodrigues' formula).
ofVec3f rotated(const ofVec3f& v, const ofVec3f& axis, double degrees) {
    const double a = degrees * OF_PI / 180.0;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    return v * c + axis.getCrossed(v) * s + axis * (axis.dot(v) * (1 - c));
}

}  // namespace

ofEasyCam::ofEasyCam() {
    reset();
    ofCoreEvents& ev = ofEvents();
    updateListener = ev.update.newListener([this](ofEventArgs&) { onUpdate(); }, OF_EVENT_ORDER_AFTER_APP);
    pressListener = ev.mousePressed.newListener([this](ofMouseEventArgs& a) { return onMousePressed(a); },
                                                OF_EVENT_ORDER_AFTER_APP);
    releaseListener = ev.mouseReleased.newListener([this](ofMouseEventArgs& a) { onMouseReleased(a); },
                                                   OF_EVENT_ORDER_AFTER_APP);
}

void ofEasyCam::reset() {
    target = ofVec3f(0, 0, 0);
    setAxes(ofVec3f(1, 0, 0), ofVec3f(0, 1, 0), ofVec3f(0, 0, 1));
    distanceFixed = false;
    distance = ofGetPixelScaleDistance(hasViewport ? lastViewport.height : static_cast<float>(ofGetHeight()), fov);
    drag = Drag::None;
    placeOnOrbit();
}

void ofEasyCam::begin() { begin(ofGetCurrentViewport()); }

void ofEasyCam::begin(const ofRectangle& viewport) {
    lastViewport = viewport;
    hasViewport = true;
    if (!distanceFixed) {
        distance = ofGetPixelScaleDistance(viewport.height, fov);
        placeOnOrbit();
    }
    ofCamera::begin(viewport);
}

void ofEasyCam::setTarget(const ofVec3f& t) {
    target = t;
    placeOnOrbit();
}

void ofEasyCam::setDistance(float d) {
    distance = std::clamp(d, kMinDistance, kMaxDistance);
    distanceFixed = true;
    placeOnOrbit();
}

float ofEasyCam::getDistance() const { return distance; }

void ofEasyCam::enableMouseInput() { mouseInputEnabled = true; }

void ofEasyCam::disableMouseInput() {
    mouseInputEnabled = false;
    drag = Drag::None;
}

float ofEasyCam::clipReferenceDistance(const ofRectangle&) const { return distance; }

void ofEasyCam::placeOnOrbit() { position = target + zAxis * distance; }

ofRectangle ofEasyCam::mouseArea() const {
    if (hasViewport) return lastViewport;
    return ofRectangle(0, 0, static_cast<float>(ofGetWidth()), static_cast<float>(ofGetHeight()));
}

bool ofEasyCam::onMousePressed(const ofMouseEventArgs& a) {
    if (!mouseInputEnabled || !mouseArea().inside(a.x, a.y) || ofUiWantsMouse()) return false;
    if (a.button == OF_MOUSE_BUTTON_LEFT) {
        const auto now = std::chrono::steady_clock::now();
        const bool near = std::fabs(a.x - lastClickX) <= kDoubleClickDistance && std::fabs(a.y - lastClickY) <= kDoubleClickDistance;
        if (near && now - lastClickTime <= kDoubleClickTime) {
            reset();
            lastClickX = lastClickY = -1e9f;  // a third click starts afresh
            return false;
        }
        lastClickTime = now;
        lastClickX = a.x;
        lastClickY = a.y;
        drag = Drag::Left;
    } else if (a.button == OF_MOUSE_BUTTON_RIGHT) {
        drag = Drag::Right;
    } else {
        return false;
    }
    lastMouseX = a.x;
    lastMouseY = a.y;
    return false;
}

void ofEasyCam::onMouseReleased(const ofMouseEventArgs& a) {
    if ((drag == Drag::Left && a.button == OF_MOUSE_BUTTON_LEFT) || (drag == Drag::Right && a.button == OF_MOUSE_BUTTON_RIGHT)) {
        drag = Drag::None;
    }
}

void ofEasyCam::onUpdate() {
    if (!mouseInputEnabled || drag == Drag::None) return;
    // The release may have gone to a listener before the camera (a panel under the pointer): the button
    // state still tells that the drag is over.
    if (!ofGetMousePressed(drag == Drag::Left ? OF_MOUSE_BUTTON_LEFT : OF_MOUSE_BUTTON_RIGHT)) {
        drag = Drag::None;
        return;
    }
    const float x = static_cast<float>(ofGetMouseX()), y = static_cast<float>(ofGetMouseY());
    const float dx = x - lastMouseX, dy = y - lastMouseY;
    lastMouseX = x;
    lastMouseY = y;
    if (dx == 0 && dy == 0) return;
    if (drag == Drag::Right) {
        zoom(dy);
    } else if (ofGetKeyPressed('m') || ofGetKeyPressed('M')) {
        pan(dx, dy);
    } else {
        orbit(dx, dy);
    }
}

void ofEasyCam::orbit(float dx, float dy) {
    // Dragging across the viewport's shorter side turns the view half way round.
    const ofRectangle area = mouseArea();
    const double degreesPerPixel = 180.0 / std::max(1.0f, std::min(area.width, area.height));
    // Turning the camera the opposite way about the target makes the scene follow the mouse.
    ofVec3f x = xAxis, y = yAxis, z = zAxis;
    const ofVec3f turnHorizontal = y;
    x = rotated(x, turnHorizontal, -dx * degreesPerPixel);
    z = rotated(z, turnHorizontal, -dx * degreesPerPixel);
    const ofVec3f turnVertical = x;
    y = rotated(y, turnVertical, -dy * degreesPerPixel);
    z = rotated(z, turnVertical, -dy * degreesPerPixel);
    // Keep the axes orthonormal against rounding over many small turns.
    z = z.getNormalized();
    x = y.getCrossed(z).getNormalized();
    y = z.getCrossed(x);
    setAxes(x, y, z);
    placeOnOrbit();
}

void ofEasyCam::pan(float dx, float dy) {
    // World units per pixel at the target's distance, so the target plane follows the mouse exactly.
    const ofRectangle area = mouseArea();
    const float unitsPerPixel = distance / ofGetPixelScaleDistance(std::max(1.0f, area.height), fov);
    target += xAxis * (-dx * unitsPerPixel) + yAxis * (dy * unitsPerPixel);
    placeOnOrbit();
}

void ofEasyCam::zoom(float dy) {
    // Dragging down half the viewport's height moves e times further away.
    const ofRectangle area = mouseArea();
    distance = std::clamp(distance * static_cast<float>(std::exp(2.0 * dy / std::max(1.0f, area.height))), kMinDistance, kMaxDistance);
    distanceFixed = true;
    placeOnOrbit();
}
