// The run loop and input, in a real window driven by real X input (xdotool).

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "log_capture.h"
#include "ofAppWindow_glfw.h"
#include "ofEvents.h"
#include "ofGLContext.h"
#include "ofGraphics.h"
#include "ofLogTestHooks.h"
#include "ofTime.h"
#include "process.h"
#include "scripted_window.h"

namespace {

// Records what the loop did, in order.
class RecordingApp : public ScriptedApp {
public:
    // The app holds references to a log and a flag owned by the test, so both can still be read
    // after the runner has destroyed the app.
    explicit RecordingApp(std::vector<std::string>& log, bool& contextAtDestruction)
        : log(log), contextAtDestruction(contextAtDestruction) {}
    // The destructor logs "destroyed" and records whether a GL context id is still non-zero at
    // that moment, so the test can check that the app goes before its context.
    ~RecordingApp() override {
        log.push_back("destroyed");
        contextAtDestruction = ofGetGLContextId() != 0;
    }
    std::vector<std::string>& log;
    bool& contextAtDestruction;
};

// Stops a run that waits for input which never comes.
void closeIfStuck(int maxFrames) {
    // The frame number is compared with the limit: closeIfStuck(600) first fires on frame 601. It
    // then records a failure and asks the window to close, so a run waiting for input that never
    // arrives fails instead of hanging.
    if (ofGetFrameNum() > static_cast<uint64_t>(maxFrames)) {
        ADD_FAILURE() << "still running after " << maxFrames << " frames";
        closeWindowAfterThisFrame();
    }
}

}  // namespace

// Frames 0, 1 and 2 each log an update and then a draw. The close is asked for in draw 2, so frame
// 2 still completes. After that come exit, the app's destruction and the return, and the frame
// counter reads 3 once the run is over.
TEST(RunLoop, SetupOnceThenUpdateAndDrawEachFrameThenExitAndDestroy) {
    std::vector<std::string> log;
    bool contextAtDestruction = false;
    int width = 0, height = 0;
    bool titleFound = false;
    std::weak_ptr<ofBaseApp> watch;
    int result = -1;
    {
        ofSetupOpenGL(320, 240, OF_WINDOW);
        auto app = std::make_shared<RecordingApp>(log, contextAtDestruction);
        watch = app;
        app->onSetup = [&] {
            log.push_back("setup");
            width = ofGetWidth();
            height = ofGetHeight();
            ofSetWindowTitle("Vellomar loop probe");
        };
        app->onUpdate = [&] {
            log.push_back("update " + std::to_string(ofGetFrameNum()));
            if (ofGetFrameNum() == 1) {
                // The title is searched for in frame 1, after setup has set it. The anchors make
                // it an exact match, and exit status 0 means a window with that title was found.
                titleFound = runProcess({"xdotool", "search", "--name", "^Vellomar loop probe$"}).exitCode == 0;
            }
        };
        app->onDraw = [&] {
            log.push_back("draw " + std::to_string(ofGetFrameNum()));
            if (ofGetFrameNum() == 2) closeWindowAfterThisFrame();
        };
        app->onExit = [&] { log.push_back("exit"); };
        result = ofRunApp(std::move(app));
        log.push_back("returned");
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"setup", "update 0", "draw 0", "update 1", "draw 1", "update 2", "draw 2",
                                             "exit", "destroyed", "returned"}));
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(contextAtDestruction) << "the app goes while its GL context still exists";
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_TRUE(titleFound);
    EXPECT_EQ(ofGetFrameNum(), 3u);
    // A width of 0 after the run shows that the window is gone.
    EXPECT_EQ(ofGetWidth(), 0) << "no window after the run";
}

// When ofRunApp is called without ofSetupOpenGL, it returns 1, writes a single error line to
// stderr and never calls setup.
TEST(RunLoop, NoWindowNoRun) {
    bool setupCalled = false;
    auto app = std::make_shared<ScriptedApp>();
    app->onSetup = [&] { setupCalled = true; };
    LogCapture cap;
    EXPECT_EQ(ofRunApp(app), 1);
    EXPECT_FALSE(setupCalled);
    EXPECT_EQ(cap.stderrText(), "[error  ] ofAppRunner: ofRunApp(): no window is open: call ofSetupOpenGL first\n");
}

// Opening the window seeds rand(), so ofRandom (the colour scheme of key 'c') differs from run to run.
TEST(RunLoop, OpeningTheWindowSeedsTheRandomNumbers) {
    // rand() is seeded with 1 before both samples. If opening the window left rand() alone, the
    // two sequences of four values would be equal.
    std::srand(1);
    std::vector<int> unseeded(4);
    for (int& r : unseeded) r = std::rand();
    std::srand(1);
    ofSetupOpenGL(320, 240, OF_WINDOW);
    std::vector<int> afterOpening(4);
    for (int& r : afterOpening) r = std::rand();
    EXPECT_NE(afterOpening, unseeded);

    // One frame is run only to close the window that this test opened.
    auto app = std::make_shared<ScriptedApp>();
    app->onUpdate = [] { closeWindowAfterThisFrame(); };
    EXPECT_EQ(ofRunApp(app), 0);
}

// A count of folded repeats shows within a second although nothing else is logged: the loop asks for it.
TEST(RunLoop, FoldedRepeatsAreShownBetweenFramesOnceTheirSecondHasPassed) {
    const std::string w = "[warning] probe: ";
    std::string seenInFrame2, seenInFrame3;
    ofSetupOpenGL(320, 240, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    LogCapture cap;
    // The log clock is fixed at 50 s. In frame 0 the first of three equal warnings is printed and
    // the other two are folded. In frame 1 the clock moves to 50.5, and frame 2 still sees only
    // the single line. In frame 2 it moves to 51, a full second later, and frame 3 sees the count
    // of 2, even though nothing was logged in between.
    ofLogControl::setClock(50);
    app->onUpdate = [&] {
        switch (ofGetFrameNum()) {
            case 0:
                for (int i = 0; i < 3; ++i) ofLogWarning("probe") << "again";
                break;
            case 1: ofLogControl::setClock(50.5); break;
            case 2:
                seenInFrame2 = cap.stdoutText();
                ofLogControl::setClock(51);
                break;
            default:
                seenInFrame3 = cap.stdoutText();
                closeWindowAfterThisFrame();
        }
    };
    EXPECT_EQ(ofRunApp(app), 0);
    // The real clock is restored so that later log timing is not frozen at 51 s.
    ofLogControl::useRealClock();
    EXPECT_EQ(seenInFrame2, w + "again\n") << "half a second: still counting";
    EXPECT_EQ(seenInFrame3, w + "again\n" + w + "(the last message repeated 2 times)\n");
}

TEST(RunLoop, FrameRateCapOfSixtyHoldsAboutSixtyFramesPerSecond) {
    // Vsync does not pace frames under Xvfb: only the loop's own sleeping does. The bounds are wide
    // below (a loaded machine draws slower) and tight above (the cap must never be exceeded).
    const int frames = 90;
    std::chrono::steady_clock::time_point first, last;
    float measured = 0;
    ofSetupOpenGL(320, 240, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    app->onSetup = [] {
        ofSetVerticalSync(true);
        ofSetFrameRate(60);
    };
    app->onUpdate = [&] {
        // Frame 0 and frame 90 are timestamped. At exactly 60 frames per second, the 90 frames
        // span 1.5 s.
        if (ofGetFrameNum() == 0) first = std::chrono::steady_clock::now();
        if (ofGetFrameNum() == frames) {
            last = std::chrono::steady_clock::now();
            measured = ofGetFrameRate();
            closeWindowAfterThisFrame();
        }
    };
    ofRunApp(app);
    // The rate is set back to 0 after the run, so the cap asked for here is not left in place.
    ofSetFrameRate(0);
    const double seconds = std::chrono::duration<double>(last - first).count();
    const double rate = frames / seconds;
    EXPECT_LE(rate, 62.0);
    EXPECT_GE(rate, 25.0);
    EXPECT_LE(measured, 63.0f);
    EXPECT_GE(measured, 25.0f);
}

TEST(Input, KeysArriveAsTypedCharactersWithRepeatsAndEscapeClosesAfterTheHandler) {
    std::vector<int> pressed, released;
    int repeats = 0, firstPresses = 0;
    ofSetupOpenGL(320, 240, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    // The listener sees isRepeat, which the app's key handler does not receive. It counts the
    // first press of 'a' apart from its auto-repeats.
    ofEventListener repeatWatch = ofEvents().keyPressed.newListener([&](ofKeyEventArgs& a) {
        if (a.key == 'a') (a.isRepeat ? repeats : firstPresses) += 1;
    });
    app->onKeyPressed = [&](int k) { pressed.push_back(k); };
    app->onKeyReleased = [&](int k) { released.push_back(k); };
    app->onUpdate = [&] {
        if (ofGetFrameNum() == 2) {
            // 'a' held past the auto-repeat delay, then shifted and plain characters, two named keys, Escape.
            runCommand("xdotool mousemove 100 100 keydown a sleep 1.2 keyup a type 'A1' && xdotool key Return Left Escape");
        }
        // If Escape never arrives, the run ends as a failure at frame 601.
        closeIfStuck(600);
    };
    ofRunApp(app);
    repeatWatch.unsubscribe();

    EXPECT_EQ(firstPresses, 1);
    EXPECT_GE(repeats, 2) << "auto-repeat delivers repeated presses";
    // Everything after the repeats of 'a', in order.
    std::vector<int> rest;
    // All presses of 'a', repeats included, are dropped, leaving the order of the remaining keys.
    for (int k : pressed)
        if (k != 'a') rest.push_back(k);
    // Typing 'A' presses Shift first, so OF_KEY_SHIFT comes before 'A'. Escape is last, and the
    // app's handler still received it before the window closed.
    EXPECT_EQ(rest, (std::vector<int>{OF_KEY_SHIFT, 'A', '1', OF_KEY_RETURN, OF_KEY_LEFT, OF_KEY_ESC}));
    ASSERT_FALSE(released.empty());
    // The first release is the held 'a'. The shifted key is then released as the typed 'A'.
    EXPECT_EQ(released.front(), 'a');
    EXPECT_NE(std::find(released.begin(), released.end(), 'A'), released.end()) << "released as typed";
    EXPECT_FALSE(ofGetKeyPressed());
}

// A listener ordered before the app returns true for Escape. That stops the event before the app's
// handler sees it and before the window closes on it. Reaching frame 12 shows that the window
// stayed open.
TEST(Input, AListenerBeforeTheAppCanClaimEscape) {
    int escapes = 0;
    ofSetupOpenGL(320, 240, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    app->onKeyPressed = [&](int k) { escapes += k == OF_KEY_ESC; };
    ofEventListener claim = ofEvents().keyPressed.newListener(
        [](ofKeyEventArgs& a) { return a.key == OF_KEY_ESC; }, OF_EVENT_ORDER_BEFORE_APP);
    uint64_t framesAfter = 0;
    app->onUpdate = [&] {
        if (ofGetFrameNum() == 2) runCommand("xdotool mousemove 100 100 key Escape");
        if (ofGetFrameNum() == 12) {
            framesAfter = ofGetFrameNum();
            closeWindowAfterThisFrame();
        }
    };
    ofRunApp(app);
    EXPECT_EQ(escapes, 0) << "claimed before the app";
    EXPECT_EQ(framesAfter, 12u) << "the window stayed open";
}

TEST(Input, MouseButtonsPositionsAndDrags) {
    struct Press { int x, y, button; };
    std::vector<Press> presses, drags;
    int appMouseX = -1, appMouseY = -1;
    ofSetupOpenGL(320, 240, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    app->onMousePressed = [&](int x, int y, int b) { presses.push_back({x, y, b}); };
    app->onMouseDragged = [&](int x, int y, int b) { drags.push_back({x, y, b}); };
    app->onUpdate = [&] {
        // xdotool numbers the buttons 1 left, 2 middle and 3 right. The click of button 3 at (50,
        // 60) is the right button, and button 2 is the middle one.
        if (ofGetFrameNum() == 2) runCommand("xdotool mousemove 50 60 click 3 mousemove 70 80 click 2");
        // Moving with button 1 held, from (100, 100) to (120, 110), produces drags that end at the
        // release point.
        if (ofGetFrameNum() == 4) runCommand("xdotool mousemove 100 100 mousedown 1 mousemove 120 110 mouseup 1");
        if (ofGetFrameNum() == 6) {
            appMouseX = app->mouseX;
            appMouseY = app->mouseY;
            closeWindowAfterThisFrame();
        }
    };
    ofRunApp(app);
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].x, 50);
    EXPECT_EQ(presses[0].y, 60);
    EXPECT_EQ(presses[0].button, OF_MOUSE_BUTTON_RIGHT);
    EXPECT_EQ(presses[1].button, OF_MOUSE_BUTTON_MIDDLE);
    EXPECT_EQ(presses[2].button, OF_MOUSE_BUTTON_LEFT);
    ASSERT_FALSE(drags.empty());
    EXPECT_EQ(drags.back().x, 120);
    EXPECT_EQ(drags.back().y, 110);
    EXPECT_EQ(drags.back().button, OF_MOUSE_BUTTON_LEFT);
    // The app's own mouseX and mouseY follow the last drag position.
    EXPECT_EQ(appMouseX, 120);
    EXPECT_EQ(appMouseY, 110);
    EXPECT_FALSE(ofGetMousePressed());
}

namespace {
// Stands in for a UI library that takes GLFW input itself (as Dear ImGui's GLFW back end does): its
// callbacks run first and pass every event on to the ones installed before them.
std::vector<std::string>* uiLog = nullptr;
// These hold the callbacks the window had before the UI ones were installed. They are null until
// setup stores them, hence the checks before forwarding.
GLFWkeyfun previousKey = nullptr;
GLFWmousebuttonfun previousButton = nullptr;
// The UI callback logs first and then forwards the event. Anything the forwarded callback logs
// therefore follows the "ui" line.
void uiKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
    uiLog->push_back("ui key");
    if (previousKey) previousKey(w, key, scancode, action, mods);
}
void uiButton(GLFWwindow* w, int button, int action, int mods) {
    uiLog->push_back("ui button");
    if (previousButton) previousButton(w, button, action, mods);
}
}  // namespace

// The expected order is the UI key press, the app's key 120 ('x') inside the forwarded call, the
// UI key release, then the UI button press, the app button and the UI button release.
TEST(PanelHooks, ChainedGlfwCallbacksSeeInputFirstAndDrawListenersDrawOverTheApp) {
    std::vector<std::string> log;
    uiLog = &log;
    ofColor overlayPixel;
    ofSetupOpenGL(320, 240, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    app->onSetup = [] {
        GLFWwindow* window = ofGetGLFWWindow();
        ASSERT_NE(window, nullptr);
        // glfwSetKeyCallback returns the callback it replaces. Keeping it is what lets uiKey pass
        // events on to the window's own handling.
        previousKey = glfwSetKeyCallback(window, uiKey);
        previousButton = glfwSetMouseButtonCallback(window, uiButton);
    };
    app->onKeyPressed = [&](int k) { log.push_back("app key " + std::to_string(k)); };
    app->onMousePressed = [&](int, int, int) { log.push_back("app button"); };
    app->onDraw = [] {
        ofSetColor(255, 0, 0);
        ofRect(0, 0, 50, 50);
    };
    // Drawn after the app's draw, over it.
    ofEventListener overlay = ofEvents().draw.newListener([&](ofEventArgs&) {
        ofSetColor(0, 0, 255);
        ofRect(10, 10, 10, 10);
        // Pixel (15, 15) lies inside both the red 50×50 square and the blue 10×10 square at (10,
        // 10). Blue there means this listener drew after the app's draw.
        overlayPixel = readBackBuffer().at(15, 15);
    });
    app->onUpdate = [&] {
        if (ofGetFrameNum() == 2) runCommand("xdotool mousemove 100 100 key x click 1");
        if (ofGetFrameNum() == 4) closeWindowAfterThisFrame();
    };
    ofRunApp(app);
    // uiLog points at a vector local to this test.
    uiLog = nullptr;
    // Key press (with its character) and release, then button press and release.
    EXPECT_EQ(log, (std::vector<std::string>{"ui key", "app key 120", "ui key", "ui button", "app button", "ui button"}));
    EXPECT_EQ(overlayPixel, ofColor(0, 0, 255));
}

TEST(Window, ResizingReachesTheAppAndTheNextFramesView) {
    std::vector<std::pair<int, int>> resized;
    ofRectangle viewport;
    int width = 0, height = 0;
    ofSetupOpenGL(320, 240, OF_WINDOW);
    auto app = std::make_shared<ScriptedApp>();
    ofEventListener onResize = ofEvents().windowResized.newListener(
        [&](ofResizeEventArgs& a) { resized.emplace_back(a.width, a.height); });
    app->onSetup = [] { ofSetWindowTitle("Vellomar resize probe"); };
    app->onUpdate = [&] {
        // --sync makes xdotool wait until the window is found and again until the new size has
        // taken effect, before update returns.
        if (ofGetFrameNum() == 2) runCommand("xdotool search --sync --name '^Vellomar resize probe$' windowsize --sync 400 300");
        if (ofGetFrameNum() == 4) {
            width = ofGetWidth();
            height = ofGetHeight();
        }
        // If the resize never reaches the loop, the run is cut off at frame 301.
        closeIfStuck(300);
    };
    app->onDraw = [&] {
        if (ofGetFrameNum() == 4) {
            viewport = ofGetCurrentViewport();
            closeWindowAfterThisFrame();
        }
    };
    ofRunApp(app);
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(resized.back(), std::make_pair(400, 300));
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    // The viewport read in draw 4 already covers the new 400×300 size.
    EXPECT_EQ(viewport, ofRectangle(0, 0, 400, 300));
}
