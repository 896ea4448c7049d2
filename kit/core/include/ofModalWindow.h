#pragma once
// What a modal box needs from the program's window, which the window supplies while it is open: its
// native id, so the box can stay above it, and a switch for its input, so that nothing typed or clicked
// into it while the box is shown is acted on, then or later.
//
// It sits in core because the two sides don't link each other: the window (vkit_gfx) sets the hooks when
// it opens and clears them when it closes, the native dialog (vkit_dialog) reads them while it is shown.

struct ofModalWindowHooks {
    unsigned long (*nativeWindow)() = nullptr;  // the X11 window id; 0 when there is none
    void (*setInputEnabled)(bool enabled) = nullptr;
};

void ofSetModalWindowHooks(const ofModalWindowHooks& hooks);
ofModalWindowHooks ofGetModalWindowHooks();
