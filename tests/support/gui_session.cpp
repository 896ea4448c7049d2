// Scripted xdotool sessions against a panel in a real window.

#include "gui_session.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "ofAppWindow_glfw.h"
#include "ofTime.h"

namespace {

// Steady-clock seconds, so step deadlines don't move when the wall clock changes.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void GuiSession::xdo(const std::string& what, Args args, Condition until) {
    steps.push_back(Step{what, std::move(args), nullptr, std::move(until)});
}

void GuiSession::call(const std::string& what, std::function<void()> action, Condition until) {
    steps.push_back(Step{what, nullptr, std::move(action), std::move(until)});
}

// The target frame is fixed when the step starts, not when it is queued; the shared pointer lets
// the action and the condition see the same value. Started at frame 10 with frames 3, the step
// ends once frame 13 is reached.
void GuiSession::waitFrames(const std::string& what, int frames) {
    auto target = std::make_shared<uint64_t>(0);
    call(what, [target, frames] { *target = ofGetFrameNum() + static_cast<uint64_t>(frames); },
         [target] { return ofGetFrameNum() >= *target; });
}

// Only the first failure is kept; finishing and closing the window end the session on the next
// frame.
void GuiSession::fail(const std::string& why) {
    if (failure.empty()) failure = why;
    finished = true;
    closeWindowAfterThisFrame();
}

// Runs once per frame: a step's action or xdotool command starts on its first frame, then later
// frames wait for the child and then the condition, under one deadline for both.
void GuiSession::update() {
    ScriptedApp::update();
    if (finished) return;
    if (current >= steps.size()) {
        finished = true;
        closeWindowAfterThisFrame();
        return;
    }
    Step& step = steps[current];
    if (!started) {
        started = true;
        deadline = now() + timeout;
        if (step.action) step.action();
        if (step.command) {
            // Window pixels to screen pixels (without a window manager the window sits at 0,0 anyway).
            int wx = 0, wy = 0;
            glfwGetWindowPos(ofGetGLFWWindow(), &wx, &wy);
            std::vector<std::string> args = step.command();
            // The bound makes sure both coordinates follow "mousemove"; with the window at 100,50,
            // "mousemove 10 20" becomes "mousemove 110 70".
            for (std::size_t i = 0; i + 2 < args.size(); ++i) {
                if (args[i] == "mousemove") {
                    args[i + 1] = std::to_string(std::atoi(args[i + 1].c_str()) + wx);
                    args[i + 2] = std::to_string(std::atoi(args[i + 2].c_str()) + wy);
                }
            }
            args.insert(args.begin(), "xdotool");
            ProcessOptions inherit;
            inherit.output = ProcessOptions::Output::Inherit;
            child = std::make_unique<Process>(args, inherit);
            if (!child->started()) return fail(step.what + ": couldn't start xdotool");
        }
    }
    if (child) {
        if (!child->running()) {
            // The child has stopped, so its exit code is collected and the handle dropped before
            // the condition is checked.
            const int exitCode = child->wait(0);
            child.reset();
            if (exitCode != 0) return fail(step.what + ": xdotool failed");
        } else if (now() > deadline) {
            return fail(step.what + ": xdotool did not finish");
        } else {
            // Still running within the deadline: check again next frame.
            return;
        }
    }
    // A step without a condition moves on as soon as its action or command is done.
    if (!step.until || step.until()) {
        ++current;
        started = false;
    } else if (now() > deadline) {
        fail(step.what + ": timed out");
    }
}

void GuiSession::draw() {
    ScriptedApp::draw();
    // Read after the app has drawn, on every frame while capture is set.
    if (capture) pixels = readBackBuffer();
}

void GuiSession::mousePressed(int x, int y, int b) {
    ++appPresses;
    ScriptedApp::mousePressed(x, y, b);
}

void GuiSession::mouseDragged(int x, int y, int b) {
    ++appDrags;
    ScriptedApp::mouseDragged(x, y, b);
}

std::string GuiSession::run(int width, int height, double stepTimeoutSeconds) {
    timeout = stepTimeoutSeconds;
    ofSetupOpenGL(width, height, OF_WINDOW);
    // The caller keeps its own reference: the app outlives the run, so its results can be read.
    std::shared_ptr<ofBaseApp> self(this, [](ofBaseApp*) {});
    ofRunApp(self);
    if (child) child->wait(30);
    // The window closed with steps left, so no step failure explains the end.
    if (!finished) return "the window closed before the steps were done";
    return failure;
}
