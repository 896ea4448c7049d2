#pragma once
// What decides the pixels of a draw the scene layer keeps (kit sources only; include after GL/glew.h).
//
// The layer reuses an image only when the key it was drawn with equals the key of the draw now: GL's state
// as read back (GLState, compared byte for byte), the gradient's colours and mode, the mesh's identity and
// buffers. readGLState refuses state the layer doesn't follow. Everything here is plain data or reads GL's
// current state; nothing is kept between calls.

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>

#include "ofColor.h"

namespace ofSceneLayerKey {

// Everything besides the vertex arrays that decides the pixels of a draw, as GL has it now. Compared
// byte for byte: filled into zeroed storage.
struct GLState {
    GLfloat projection[16], modelview[16];
    GLint viewport[4];
    GLfloat depthRange[2];
    GLboolean enabled[12];  // kKeyedSwitches in ofSceneLayerKey.cpp; [1] is GL_BLEND
    GLint depthFunc, clipDepthMode;
    GLboolean depthMask;
    GLint blend[6];  // source and destination factors for colour and alpha, equations for colour and alpha
    GLfloat blendColor[4];
    GLint cullFace, frontFace;
    GLint polygonMode[2];
    GLfloat lineWidth, pointSize;
    GLint shadeModel;
    GLfloat color[4];
    GLfloat depthClear;
    GLint stencilClear;
};

// GL's state now, with the window's depth and stencil clear values of this frame (the layer's images start
// from the same); false when GL holds something the layer doesn't follow. A window without alpha reads its
// destination alpha as 1 where the layer's images have alpha: blending with it is refused there.
bool readGLState(GLState& state, bool withMatrices, GLfloat depthClear, GLint stencilClear, bool windowHasAlpha);
bool sameGLState(const GLState& a, const GLState& b);

// Whether blending is on in this state.
inline bool blends(const GLState& s) { return s.enabled[1] != GL_FALSE; }

// One ofBackgroundGradient.
struct Gradient {
    ofColor start, end;
    int mode = 0;  // ofGradientMode
};
bool sameGradient(const Gradient& a, const Gradient& b);

// One draw of a mesh: what decides whether the layer's image of it can be extended by what was appended.
struct MeshDraw {
    const void* mesh = nullptr;
    std::uint64_t revision = 0;
    int style = 0;             // filled or wireframe
    GLenum primitive = 0;      // GL primitive mode
    bool appendable = false;   // primitives are independent (triangles, lines, points): appending adds some
    bool indexed = false;
    bool useColors = false, useNormals = false;
    unsigned long context = 0;
    GLuint buffers[4] = {0, 0, 0, 0};
    std::size_t count = 0;     // elements (indices, else vertices) the whole mesh draws
};
// The same mesh drawn the same way from the same buffers (its count aside).
bool sameMesh(const MeshDraw& a, const MeshDraw& b);

}  // namespace ofSceneLayerKey
