#pragma once
// The application base class: the run loop calls these; every one does nothing unless overridden.
// Being a sound input too, an app can be handed to a sound stream.

#include "ofBaseSoundInput.h"
#include "ofEvents.h"

class ofBaseApp : public ofBaseSoundInput {
public:
    ofBaseApp() = default;
    ~ofBaseApp() override = default;

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int /*w*/, int /*h*/) {}
    virtual void keyPressed(int /*key*/) {}
    virtual void keyReleased(int /*key*/) {}
    virtual void mouseMoved(int /*x*/, int /*y*/) {}
    virtual void mouseDragged(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mousePressed(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void mouseReleased(int /*x*/, int /*y*/, int /*button*/) {}
    virtual void dragEvent(ofDragInfo /*dragInfo*/) {}
    virtual void gotMessage(ofMessage /*msg*/) {}
    virtual void windowEntry(int /*state*/) {}

    // The mouse position as the last mouse event left it.
    int mouseX = 0, mouseY = 0;
};
