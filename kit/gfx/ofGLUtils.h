#pragma once
// Small helpers shared by the kit's OpenGL drawing code (include after GL/glew.h; kit sources only).

#include <GL/glew.h>

#include "ofColor.h"
#include "ofGLContext.h"
#include "ofSceneLayerHooks.h"

namespace ofGL {

inline bool hasContext() { return ofGetGLContextId() != 0; }

// Primitives that set no colour of their own draw in the style's colour, set again before each draw; GL's
// current colour is not trusted because drawing with a colour array leaves it undefined.
inline void applyColor(const ofColor& c) { glColor4ub(c.r, c.g, c.b, c.a); }

// Draws client-side xyz positions in one colour (the style's).
inline void drawPositions(GLenum mode, const float* xyz, int count, const ofColor& color) {
    if (count <= 0) return;
    ofSceneLayerHooks::beforeDraw();
    applyColor(color);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, xyz);
    glDrawArrays(mode, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace ofGL
