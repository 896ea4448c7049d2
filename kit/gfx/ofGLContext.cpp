/*
 * Gives each context made current a fresh nonzero id, with 0 meaning none, and notifies listeners
 * with the outgoing id before it is cleared.
 */
#include "ofGLContext.h"

namespace {
unsigned long currentId = 0;
unsigned long lastId = 0;
}  // namespace

unsigned long ofGetGLContextId() { return currentId; }

void ofGLContextMadeCurrent() { currentId = ++lastId; }

ofEvent<unsigned long>& ofGLContextReleasing() {
    static ofEvent<unsigned long> releasing;
    return releasing;
}

void ofGLContextReleased() {
    unsigned long going = currentId;
    if (going != 0) ofGLContextReleasing().notify(going);
    currentId = 0;
}
