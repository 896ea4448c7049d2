#include "ofAppRunner.h"

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ofAppWindow_glfw.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofStandardStreams.h"
#include "ofTimeControl.h"

namespace {

using Clock = std::chrono::steady_clock;

float targetFrameRate = 0;

// Holds the frame rate by sleeping until the next frame is due. Frames that run late start the schedule
// afresh instead of hurrying to catch up.
class FramePacer {
public:
    void start() { nextFrame = Clock::now(); }
    void waitForNextFrame() {
        if (targetFrameRate <= 0) return;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFrameRate));
        nextFrame += period;
        const auto now = Clock::now();
        if (nextFrame + period < now) {
            nextFrame = now;
            return;
        }
        std::this_thread::sleep_until(nextFrame);
    }

private:
    Clock::time_point nextFrame;
};

// Connects the app's virtual handlers to the core events, at the app's place in the listener order.
std::vector<ofEventListener> listenApp(const std::shared_ptr<ofBaseApp>& appPtr) {
    ofBaseApp* app = appPtr.get();
    ofCoreEvents& ev = ofEvents();
    const int order = OF_EVENT_ORDER_APP;
    std::vector<ofEventListener> l;
    l.push_back(ev.setup.newListener([app](ofEventArgs&) { app->setup(); }, order));
    l.push_back(ev.update.newListener([app](ofEventArgs&) { app->update(); }, order));
    l.push_back(ev.draw.newListener([app](ofEventArgs&) { app->draw(); }, order));
    l.push_back(ev.exit.newListener([app](ofEventArgs&) { app->exit(); }, order));
    l.push_back(ev.keyPressed.newListener([app](ofKeyEventArgs& a) { app->keyPressed(a.key); }, order));
    l.push_back(ev.keyReleased.newListener([app](ofKeyEventArgs& a) { app->keyReleased(a.key); }, order));
    auto track = [app](const ofMouseEventArgs& a) {
        app->mouseX = static_cast<int>(a.x);
        app->mouseY = static_cast<int>(a.y);
    };
    l.push_back(ev.mouseMoved.newListener([app, track](ofMouseEventArgs& a) {
        track(a);
        app->mouseMoved(app->mouseX, app->mouseY);
    }, order));
    l.push_back(ev.mouseDragged.newListener([app, track](ofMouseEventArgs& a) {
        track(a);
        app->mouseDragged(app->mouseX, app->mouseY, a.button);
    }, order));
    l.push_back(ev.mousePressed.newListener([app, track](ofMouseEventArgs& a) {
        track(a);
        app->mousePressed(app->mouseX, app->mouseY, a.button);
    }, order));
    l.push_back(ev.mouseReleased.newListener([app, track](ofMouseEventArgs& a) {
        track(a);
        app->mouseReleased(app->mouseX, app->mouseY, a.button);
    }, order));
    l.push_back(ev.windowResized.newListener([app](ofResizeEventArgs& a) { app->windowResized(a.width, a.height); }, order));
    l.push_back(ev.windowEntered.newListener([app](ofEntryEventArgs& a) { app->windowEntry(a.state); }, order));
    l.push_back(ev.fileDragEvent.newListener([app](ofDragInfo& a) { app->dragEvent(a); }, order));
    l.push_back(ev.messageEvent.newListener([app](ofMessage& a) { app->gotMessage(a); }, order));
    return l;
}

// The software OpenGL driver (Mesa's llvmpipe) allocates and frees scratch memory of several megabytes
// inside every draw of a large mesh. With glibc's adaptive thresholds each free at the top of the heap
// gave the memory back to the system (brk) and the next allocation faulted it in again: hundreds of
// brk calls a frame, the draw several times slower. Fixed thresholds keep that memory in the process.
// Set once, before any window or driver exists. It is process-wide, but it is set here rather than left
// to each program because it must come before the driver's first allocation, which the window's set-up
// makes, and because every program drawing through this kit meets the same driver: the program, its
// benchmarks and its tests then all draw with the same allocator.
void keepDriverScratchMemory() {
    constexpr int kMmapThreshold = 32 * 1024 * 1024;  // glibc's largest: blocks below it come from the heap
    constexpr int kTrimThreshold = 64 * 1024 * 1024;  // free memory kept at the heap's top
    if (mallopt(M_MMAP_THRESHOLD, kMmapThreshold) != 1 || mallopt(M_TRIM_THRESHOLD, kTrimThreshold) != 1) {
        ofLogVerbose("ofAppRunner") << "couldn't set the allocator's thresholds; drawing large meshes may be slower";
    }
}

}  // namespace

void ofSetupOpenGL(int width, int height, ofWindowMode mode) { ofSetupOpenGL(width, height, static_cast<int>(mode)); }

void ofSetupOpenGL(int width, int height, int mode) {
    // First, before the window's connection to the display or any file is opened. A call here is enough,
    // no constructor run before main: a program's main calls this first, and nothing before main keeps a
    // file open (the loader and the libraries' start-up close what they open).
    ofGuardStandardStreams();
    keepDriverScratchMemory();
    ofSeedRandom();  // once per run, so ofRandom draws differently from run to run
    if (ofWindowControl::open(width, height, mode)) return;
    ofLogFatalError("ofAppRunner") << "no window, so nothing can run: is there a display (DISPLAY) with OpenGL?";
    std::exit(EXIT_FAILURE);
}

int ofRunApp(ofBaseApp* app) { return ofRunApp(std::shared_ptr<ofBaseApp>(app)); }

int ofRunApp(std::shared_ptr<ofBaseApp> app) {
    if (!app) {
        ofLogError("ofAppRunner") << "ofRunApp(): no app to run";
        return 1;
    }
    if (!ofWindowControl::isOpen()) {
        ofLogError("ofAppRunner") << "ofRunApp(): no window is open: call ofSetupOpenGL first";
        return 1;
    }
    std::vector<ofEventListener> appListeners = listenApp(app);
    ofCoreEvents& ev = ofEvents();
    ofEventArgs noArgs;

    ofTimeControl::loopStarted();
    FramePacer pacer;
    pacer.start();
    ev.setup.notify(noArgs);
    while (!ofWindowControl::shouldClose()) {
        ev.update.notify(noArgs);
        ofWindowControl::prepareFrame();
        ev.draw.notify(noArgs);
        ofWindowControl::swapBuffers();
        ofTimeControl::frameDrawn();
        pacer.waitForNextFrame();
        ofWindowControl::pollEvents();
        ofFlushLogRepeatsDue();  // a folded count shows within a second, even when nothing else is logged
    }
    ev.exit.notify(noArgs);
    appListeners.clear();
    // The app goes while its GL context still exists, so its GPU objects can be released.
    app.reset();
    ofWindowControl::close();
    return 0;
}

void ofSetFrameRate(int targetRate) { targetFrameRate = targetRate > 0 ? static_cast<float>(targetRate) : 0.0f; }
float ofGetTargetFrameRate() { return targetFrameRate; }
