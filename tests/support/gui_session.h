#pragma once
// A scripted session in a real window: the test app's own frames start each step (an xdotool command run
// in the background, or code on the main thread) and then wait, frame by frame, until the step's condition
// holds. Nothing sleeps for a fixed time; a step that does not get there within its timeout ends the
// session with a failure.
//
//   GuiSession s;
//   s.onSetup = [&] { ...build the panel... };
//   s.onDraw = [&] { panel.draw(); };
//   s.xdo("expand the group", {"mousemove", "20", "40", "click", "1"}, [&] { return !group->isMinimized(); });
//   EXPECT_EQ(s.run(), "");

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "process.h"
#include "scripted_window.h"

class GuiSession : public ScriptedApp {
public:
    using Condition = std::function<bool()>;

    // xdotool with window-pixel coordinates after "mousemove" turned into screen ones. The arguments are
    // made when the step starts, so they can use where the panel's controls were drawn by then.
    using Args = std::function<std::vector<std::string>()>;
    void xdo(const std::string& what, Args args, Condition until = {});
    // Code on the main thread between frames.
    void call(const std::string& what, std::function<void()> action, Condition until = {});
    // Waits until `frames` more frames have been drawn.
    void waitFrames(const std::string& what, int frames);
    // Waits until `until` holds.
    void waitFor(const std::string& what, Condition until) { call(what, [] {}, std::move(until)); }

    // Reads the back buffer at the end of every draw from now on, into `pixels`.
    void capturePixels(bool on) { capture = on; }
    const Pixels& lastPixels() const { return pixels; }

    // Opens a window, runs the steps and closes it. Returns "" or what went wrong.
    std::string run(int width = 800, int height = 600, double stepTimeoutSeconds = 30);

    // Press and drag events that reached the app (after the panel and before the camera).
    int appPresses = 0, appDrags = 0;

    void update() override;
    void draw() override;
    void mousePressed(int x, int y, int b) override;
    void mouseDragged(int x, int y, int b) override;

private:
    struct Step {
        std::string what;
        Args command;
        std::function<void()> action;
        Condition until;
    };
    void fail(const std::string& why);

    std::vector<Step> steps;
    std::size_t current = 0;
    bool started = false;
    std::unique_ptr<Process> child;  // the step's xdotool while it runs
    double deadline = 0;
    double timeout = 30;
    std::string failure;
    bool finished = false;
    bool capture = false;
    Pixels pixels;
};
