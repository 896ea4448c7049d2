#include "ofModalWindow.h"

namespace {
ofModalWindowHooks current;  // main thread only, like the window and the boxes
}

void ofSetModalWindowHooks(const ofModalWindowHooks& hooks) { current = hooks; }
ofModalWindowHooks ofGetModalWindowHooks() { return current; }
