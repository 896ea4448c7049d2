#include "ofGLContext.h"

namespace {
unsigned long currentId = 0;
unsigned long lastId = 0;
}  // namespace

unsigned long ofGetGLContextId() { return currentId; }

void ofGLContextMadeCurrent() { currentId = ++lastId; }

void ofGLContextReleased() { currentId = 0; }
