#pragma once
// How the window hands its input to the kit's events. Tests call these too, to feed input without a real
// pointer or keyboard; apps never do.

#include "ofEvents.h"

// The window module's side: update the input state, then notify. Each returns true when a listener
// consumed the event.
namespace ofNotify {
bool keyPressed(int key, bool isRepeat = false);
bool keyReleased(int key);
bool mouseMoved(float x, float y);
bool mouseDragged(float x, float y, int button);
bool mousePressed(float x, float y, int button);
bool mouseReleased(float x, float y, int button);
bool mouseScrolled(float x, float y, float scrollX, float scrollY);
bool windowResized(int width, int height);
bool windowEntered(int state);
bool fileDropped(const ofDragInfo& info);
// Forgets held keys and buttons (a run ends, or the window loses them).
void resetInputState();
}  // namespace ofNotify
