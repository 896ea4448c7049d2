// Reading and comparing the scene layer's keys (see ofSceneLayerKey.h). Called on the drawing thread with
// the window's context current; reads GL state only, changes none.

#include "ofSceneLayerKey.h"

#include <cstring>
#include <iterator>
#include <type_traits>

namespace ofSceneLayerKey {
namespace {

// Switches that change a draw's pixels in ways kept in GLState.
constexpr GLenum kKeyedSwitches[] = {GL_DEPTH_TEST,  GL_BLEND,       GL_CULL_FACE,   GL_LINE_SMOOTH,
                                     GL_POLYGON_SMOOTH, GL_POINT_SMOOTH, GL_MULTISAMPLE, GL_DITHER,
                                     GL_NORMALIZE,   GL_RESCALE_NORMAL, GL_COLOR_MATERIAL, GL_DEPTH_CLAMP};
// GLState::enabled is filled by index from this list and blends() reads index 1, so adding a
// switch without resizing the array, or moving GL_BLEND from second place, stops the build here.
static_assert(std::size(kKeyedSwitches) == std::extent_v<decltype(GLState::enabled)> && kKeyedSwitches[1] == GL_BLEND,
              "GLState::enabled holds these switches in this order; blends() reads GL_BLEND at [1]");
// Switches whose effect the layer doesn't follow (lights, textures, clipping, masks...): while any is on,
// drawing goes the old way.
constexpr GLenum kUnmodelledSwitches[] = {
    GL_LIGHTING,     GL_TEXTURE_1D,    GL_TEXTURE_2D,          GL_TEXTURE_3D,          GL_TEXTURE_CUBE_MAP,
    GL_FOG,          GL_SCISSOR_TEST,  GL_STENCIL_TEST,        GL_ALPHA_TEST,          GL_COLOR_LOGIC_OP,
    GL_LINE_STIPPLE, GL_POLYGON_STIPPLE, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT,
    GL_CLIP_PLANE0,  GL_CLIP_PLANE1,   GL_CLIP_PLANE2,         GL_CLIP_PLANE3,         GL_CLIP_PLANE4,
    GL_CLIP_PLANE5,  GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,       GL_TEXTURE_GEN_R,       GL_TEXTURE_GEN_Q,
    GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD};

// These factors read the destination's alpha. A window without alpha reads it as 1, while the
// layer's images hold real alpha, so blending with them would give different pixels.
bool usesDestinationAlpha(GLint factor) {
    return factor == GL_DST_ALPHA || factor == GL_ONE_MINUS_DST_ALPHA || factor == GL_SRC_ALPHA_SATURATE;
}

}  // namespace

// Every refusal before the memset returns with s untouched; the destination-alpha refusal at the
// end returns with s filled. Callers use s only when this returns true.
bool readGLState(GLState& s, bool withMatrices, GLfloat depthClear, GLint stencilClear, bool windowHasAlpha) {
    // While any of these is on, the layer can't vouch for a draw's pixels.
    for (GLenum sw : kUnmodelledSwitches) {
        if (glIsEnabled(sw)) return false;
    }
    // A shader program, a texture unit other than 0, a framebuffer object, a draw buffer other
    // than the back buffer, a clip origin other than GL's own, or a masked colour channel each
    // send drawing the old way.
    GLint value = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    if (value != 0) return false;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    if (value != GL_TEXTURE0) return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
    if (value != 0) return false;
    glGetIntegerv(GL_DRAW_BUFFER, &value);
    if (value != GL_BACK) return false;
    glGetIntegerv(GL_CLIP_ORIGIN, &value);
    if (value != GL_LOWER_LEFT) return false;
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    if (!mask[0] || !mask[1] || !mask[2] || !mask[3]) return false;

    // Zeroing first clears padding bytes and any fields left unread, so sameGLState's byte
    // comparison sees only what was read.
    std::memset(&s, 0, sizeof s);
    // Without matrices, as the background reads it, the projection, modelview and current colour
    // stay zero and drop out of the key.
    if (withMatrices) {
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        glGetFloatv(GL_CURRENT_COLOR, s.color);
    }
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetFloatv(GL_DEPTH_RANGE, s.depthRange);
    for (std::size_t i = 0; i < std::size(kKeyedSwitches); ++i) s.enabled[i] = glIsEnabled(kKeyedSwitches[i]);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &s.clipDepthMode);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blend[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blend[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blend[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blend[3]);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blend[4]);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blend[5]);
    glGetFloatv(GL_BLEND_COLOR, s.blendColor);
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
    glGetIntegerv(GL_FRONT_FACE, &s.frontFace);
    glGetIntegerv(GL_POLYGON_MODE, s.polygonMode);
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    glGetFloatv(GL_POINT_SIZE, &s.pointSize);
    glGetIntegerv(GL_SHADE_MODEL, &s.shadeModel);
    // The clear values join the key, so an image started from other clears is drawn anew.
    s.depthClear = depthClear;
    s.stencilClear = stencilClear;
    // Only factors 0 to 3 are checked; 4 and 5 are equations, not factors.
    if (!windowHasAlpha && blends(s)) {
        for (int i = 0; i < 4; ++i) {
            if (usesDestinationAlpha(s.blend[i])) return false;
        }
    }
    return true;
}

// Floats compare by their bits here, so -0.0 and 0.0 differ, and a change in either forces a
// redraw.
bool sameGLState(const GLState& a, const GLState& b) { return std::memcmp(&a, &b, sizeof(GLState)) == 0; }

bool sameGradient(const Gradient& a, const Gradient& b) {
    return a.start == b.start && a.end == b.end && a.mode == b.mode;
}

// Count stays out: meshBegin compares counts itself to choose between extending and drawing anew.
bool sameMesh(const MeshDraw& a, const MeshDraw& b) {
    return a.mesh == b.mesh && a.revision == b.revision && a.style == b.style && a.primitive == b.primitive &&
           a.indexed == b.indexed && a.useColors == b.useColors && a.useNormals == b.useNormals &&
           a.context == b.context && std::memcmp(a.buffers, b.buffers, sizeof(a.buffers)) == 0;
}

}  // namespace ofSceneLayerKey
