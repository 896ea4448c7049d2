#pragma once
// Which OpenGL context the kit draws into. GPU objects (mesh buffers, the font texture) remember the
// context they were made in: a different or absent context means their GL names are no longer theirs.

#include "ofEvent.h"

// An id for the current context, different for every window the kit opens; 0 when there is none.
unsigned long ofGetGLContextId();

// The window module: a new context is current and GLEW has loaded its entry points / it is going away.
void ofGLContextMadeCurrent();
void ofGLContextReleased();

// Notified by ofGLContextReleased with the id of the context that is going, while it is still current:
// objects made in it can be deleted the proper way here, before their names stop meaning anything.
ofEvent<unsigned long>& ofGLContextReleasing();
