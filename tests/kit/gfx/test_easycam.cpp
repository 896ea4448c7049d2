// The orbit camera's mouse gestures, driven by real X input (xdotool) in a real window.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "scripted_window.h"
#include "ofEasyCam.h"
#include "ofEvents.h"
#include "ofGraphics.h"
#include "ofTime.h"

namespace {

// 240 px high window: the starting distance is 120 / tan(30 deg).
const float kStartDistance = 120.0f / std::tan(static_cast<float>(M_PI) / 6);

struct CamState {
    ofVec3f position, target;
    float distance = 0;
};

// Runs a window whose draw looks through `cam` into `viewport` and runs the commands of `script` at
// their frames (commands run in update, so their input reaches the camera between frames). The camera's
// state is recorded at each frame named in `snapshots`.
std::map<int, CamState> runScript(ofEasyCam& cam, const std::map<int, std::function<void()>>& script,
                                  const ofRectangle& viewport = ofRectangle(0, 0, 320, 240)) {
    std::map<int, CamState> states;
    const int lastFrame = script.empty() ? 0 : script.rbegin()->first + 3;
    ofSetupOpenGL(320, 240, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    app->onUpdate = [&] {
        const int frame = static_cast<int>(ofGetFrameNum());
        auto step = script.find(frame);
        if (step != script.end()) step->second();
    };
    app->onDraw = [&] {
        const int frame = static_cast<int>(ofGetFrameNum());
        cam.begin(viewport);
        cam.end();
        states[frame] = {cam.getPosition(), cam.getTarget(), cam.getDistance()};
        if (frame >= lastFrame) closeWindowAfterThisFrame();
    };
    ofRunApp(app);
    return states;
}

std::function<void()> xdo(const std::string& args) {
    return [args] { runCommand("xdotool " + args); };
}

void expectNear(const ofVec3f& got, const ofVec3f& want, float tolerance, const char* what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

}  // namespace

TEST(EasyCamGestures, OrbitZoomPanAndDoubleClickReset) {
    ofEasyCam cam;
    const auto s = runScript(cam, {
        // Left drag 40 px to the right: 40 x 180 / 240 = 30 degrees about the up axis.
        {2, xdo("mousemove 160 120 mousedown 1")},
        {4, xdo("mousemove 200 120")},
        {6, xdo("mouseup 1")},
        // Right drag 60 px down: e^(2 x 60 / 240) times further away.
        {8, xdo("mousemove 160 100 mousedown 3")},
        {10, xdo("mousemove 160 160")},
        {12, xdo("mouseup 3")},
        // 'm' held during a left drag of 30 px to the right: the target moves left along the camera's x axis.
        {14, xdo("mousemove 100 100 keydown m mousedown 1")},
        {16, xdo("mousemove 130 100")},
        {18, xdo("mouseup 1 keyup m")},
        // Double-click: back to the start.
        {20, xdo("mousemove 150 150 click --repeat 2 --delay 60 1")},
    });
    const CamState& start = s.at(1);
    expectNear(start.position, {0, 0, kStartDistance}, 1e-3f, "start");

    const CamState& orbited = s.at(8);
    const float d = kStartDistance;
    expectNear(orbited.position, {-d * 0.5f, 0, d * std::sqrt(3.0f) / 2}, 1e-2f, "orbit 30 degrees");
    EXPECT_NEAR(orbited.distance, d, 1e-3f);

    const CamState& zoomed = s.at(13);
    const float zoomedDistance = d * std::exp(0.5f);
    EXPECT_NEAR(zoomed.distance, zoomedDistance, 1e-2f);
    EXPECT_NEAR(zoomed.position.length(), zoomedDistance, 1e-2f) << "still looking at the origin";

    const CamState& panned = s.at(19);
    // One pixel is 2 d tan(30 deg) / 240 units at the target's distance.
    const float unitsPerPixel = 2 * zoomedDistance * std::tan(static_cast<float>(M_PI) / 6) / 240;
    const ofVec3f xAxis(std::sqrt(3.0f) / 2, 0, 0.5f);  // the camera's right after the orbit
    expectNear(panned.target, xAxis * (-30 * unitsPerPixel), 1e-2f, "pan");
    EXPECT_NEAR(panned.distance, zoomedDistance, 1e-2f) << "panning keeps the distance";

    const CamState& reset = s.at(22);
    expectNear(reset.position, {0, 0, kStartDistance}, 1e-3f, "after double-click");
    expectNear(reset.target, {0, 0, 0}, 1e-6f, "target after double-click");
}

TEST(EasyCamGestures, NoOrbitWhenTheDragStartsWhereItMustNot) {
    // An overlay UI says it wants the mouse; a listener before the camera consumes the press; the press
    // is outside the camera's viewport. None of these drags may turn the view.
    ofEasyCam cam;
    bool uiWantsMouse = false;
    ofSetUiMouseCaptureQuery([&] { return uiWantsMouse; });
    bool claimPresses = false;
    ofEventListener claim = ofEvents().mousePressed.newListener([&](ofMouseEventArgs&) { return claimPresses; },
                                                                OF_EVENT_ORDER_BEFORE_APP);
    ofEventListener claimRelease = ofEvents().mouseReleased.newListener(
        [&](ofMouseEventArgs&) { return claimPresses; }, OF_EVENT_ORDER_BEFORE_APP);
    const auto s = runScript(
        cam,
        {
            {1, [&] { uiWantsMouse = true; }},
            {2, xdo("mousemove 200 120 mousedown 1")},
            {4, xdo("mousemove 240 120")},
            {6, xdo("mouseup 1")},
            {7, [&] {
                 uiWantsMouse = false;
                 claimPresses = true;
             }},
            {8, xdo("mousemove 200 120 mousedown 1")},
            {10, xdo("mousemove 240 160")},
            {12, xdo("mouseup 1")},
            {13, [&] { claimPresses = false; }},
            {14, xdo("mousemove 60 120 mousedown 1")},  // left of the viewport
            {16, xdo("mousemove 100 120")},
            {18, xdo("mouseup 1")},
            // The same drag inside the viewport does orbit: the checks above are not vacuous.
            {20, xdo("mousemove 200 120 mousedown 1")},
            {22, xdo("mousemove 240 120")},
            {24, xdo("mouseup 1")},
            // A drag whose release a listener before the camera takes still ends with the release.
            {26, xdo("mousemove 220 140 mousedown 1")},  // away from the last click: no double-click
            {28, [&] { claimPresses = true; }},
            {29, xdo("mouseup 1")},
            {31, [&] { claimPresses = false; }},
            {32, xdo("mousemove 260 160")},
        },
        ofRectangle(160, 0, 160, 240));
    ofSetUiMouseCaptureQuery(nullptr);
    const float d = kStartDistance;
    expectNear(s.at(19).position, {0, 0, d}, 1e-3f, "no drag may have turned the view");
    EXPECT_GT(std::fabs(s.at(25).position.x), d * 0.3f) << "a drag inside the viewport orbits";
    expectNear(s.at(35).position, s.at(30).position, 1e-4f, "moves after the claimed release turn nothing");
}
