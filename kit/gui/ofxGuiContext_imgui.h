#pragma once
// The machinery under a panel: a Dear ImGui context of its own, fed with the kit's mouse events and drawn
// with OpenGL at the point of the app's draw where the panel is drawn. Used by ofxBaseGui; apps never
// see it.
//
// Mouse events reach the context before the app and the orbit camera (OF_EVENT_ORDER_BEFORE_APP). A press
// over the area the panel covered in its last frame is the panel's: it and the drag and release that
// follow are consumed, so neither the app's handlers nor ofEasyCam see them; moves over the panel (with no
// button held) are consumed too, while a drag that began over the scene stays the scene's. ofUiWantsMouse()
// is true while the pointer is over a panel or a panel holds a drag.
//
// The wheel over the panel scrolls it (when it is taller than the window) and is consumed, so the scene
// never sees it. While a text field of the panel has the keyboard (a slider's value being typed after a
// Ctrl+click), every key goes to the field and is consumed: the app's key commands and Escape's closing
// of the window don't see them.
//
// ImGui sees at most one button change per frame, with the pointer where it was at that moment, so a quick
// click or a press-move-release that arrives between two frames still reaches the control under it.

#include <functional>
#include <memory>

#include "ofRectangle.h"

class ofxGuiContext {
public:
    ofxGuiContext();
    ~ofxGuiContext();
    ofxGuiContext(const ofxGuiContext&) = delete;
    ofxGuiContext& operator=(const ofxGuiContext&) = delete;

    // Makes the context current and starts its frame. False (and nothing to end) without a window.
    bool beginFrame();
    // Lays out one element at (x, y), `width` wide, its content drawn by `content` (given the width inside
    // the padding). It is sized to its content, but never past the window's bottom edge: taller content
    // scrolls (wheel and scroll bar), and the scroll bar widens the element by its own width. Returns the
    // window pixels it covers. Only between beginFrame and endFrame.
    ofRectangle drawElement(float x, float y, float width, const std::function<void(float)>& content);
    // Draws the frame now and remembers `area`, the window pixels that the panel claims the mouse in.
    void endFrame(const ofRectangle& area);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};
