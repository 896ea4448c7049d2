#pragma once
// Running small apps in a real window (under Xvfb) and reading back what they drew.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofColor.h"

// The window's back buffer as it was before the swap, rows from the top.
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    ofColor at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return ofColor(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Reads the back buffer of the current window (call at the end of a draw).
Pixels readBackBuffer();

// An app made of functions; each frame's draw can be inspected by the test.
class ScriptedApp : public ofBaseApp {
public:
    std::function<void()> onSetup, onUpdate, onDraw, onExit;
    std::function<void(int)> onKeyPressed, onKeyReleased;
    std::function<void(int, int, int)> onMousePressed, onMouseReleased, onMouseDragged;

    void setup() override { if (onSetup) onSetup(); }
    void update() override { if (onUpdate) onUpdate(); }
    void draw() override { if (onDraw) onDraw(); }
    void exit() override { if (onExit) onExit(); }
    void keyPressed(int k) override { if (onKeyPressed) onKeyPressed(k); }
    void keyReleased(int k) override { if (onKeyReleased) onKeyReleased(k); }
    void mousePressed(int x, int y, int b) override { if (onMousePressed) onMousePressed(x, y, b); }
    void mouseReleased(int x, int y, int b) override { if (onMouseReleased) onMouseReleased(x, y, b); }
    void mouseDragged(int x, int y, int b) override { if (onMouseDragged) onMouseDragged(x, y, b); }
};

// Opens a window, draws `draw` in one frame and returns the pixels of that frame, then closes the window.
Pixels drawOnce(const std::function<void()>& draw, int width = 320, int height = 240);

// Closes the running app's window at the end of this frame.
void closeWindowAfterThisFrame();

// Runs a shell command (xdotool against the test's X display) and waits for it.
void runCommand(const std::string& command);
