#include "ofSceneLayer.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "ofGLContext.h"
#include "ofLog.h"
#include "ofSceneLayerTestHooks.h"

namespace ofSceneLayer {
namespace {

// Everything besides the vertex arrays that decides the pixels of a draw, as GL has it now. Compared
// byte for byte: filled into zeroed storage.
struct GLState {
    GLfloat projection[16], modelview[16];
    GLint viewport[4];
    GLfloat depthRange[2];
    GLboolean enabled[12];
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

// Switches that change a draw's pixels in ways kept in GLState.
constexpr GLenum kKeyedSwitches[12] = {GL_DEPTH_TEST,  GL_BLEND,       GL_CULL_FACE,   GL_LINE_SMOOTH,
                                       GL_POLYGON_SMOOTH, GL_POINT_SMOOTH, GL_MULTISAMPLE, GL_DITHER,
                                       GL_NORMALIZE,   GL_RESCALE_NORMAL, GL_COLOR_MATERIAL, GL_DEPTH_CLAMP};
// Switches whose effect the layer doesn't follow (lights, textures, clipping, masks...): while any is on,
// drawing goes the old way.
constexpr GLenum kUnmodelledSwitches[] = {
    GL_LIGHTING,     GL_TEXTURE_1D,    GL_TEXTURE_2D,          GL_TEXTURE_3D,          GL_TEXTURE_CUBE_MAP,
    GL_FOG,          GL_SCISSOR_TEST,  GL_STENCIL_TEST,        GL_ALPHA_TEST,          GL_COLOR_LOGIC_OP,
    GL_LINE_STIPPLE, GL_POLYGON_STIPPLE, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT,
    GL_CLIP_PLANE0,  GL_CLIP_PLANE1,   GL_CLIP_PLANE2,         GL_CLIP_PLANE3,         GL_CLIP_PLANE4,
    GL_CLIP_PLANE5,  GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,       GL_TEXTURE_GEN_R,       GL_TEXTURE_GEN_Q,
    GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD};

enum class Phase {
    Idle,        // nothing of the layer's in this frame yet
    Background,  // the gradient is on the window; the next drawing may be the layer's mesh
    Drawn,       // the layer's mesh is on the window
    Off,         // the rest of the frame draws the old way
};

struct Target {
    GLuint framebuffer = 0, color = 0, depth = 0;
};

struct Layer {
    unsigned long context = 0;
    bool enabled = false, supported = false;
    GLenum depthFormat = 0, depthAttachment = 0;
    bool windowHasAlpha = true;
    int windowWidth = 0, windowHeight = 0;  // the window's framebuffer this frame
    int width = 0, height = 0;              // the layer's images
    Target background, scene;

    bool backgroundValid = false;
    GLState backgroundState{};
    ofColor start, end;
    ofGradientMode mode = OF_GRADIENT_CIRCULAR;

    bool sceneValid = false;
    GLState sceneState{};
    MeshDraw sceneMesh;
    std::size_t sceneCount = 0;

    // The window's clear of this frame. While the layer is in use it is put off until something needs it:
    // the layer's copy covers the whole colour buffer, and only depth-tested drawing needs the depth.
    struct {
        GLfloat color[4] = {0, 0, 0, 0};
        GLfloat depth = 1;
        GLint stencil = 0;
        bool colorOwed = false, depthOwed = false;
    } clear;

    Phase phase = Phase::Idle;
    bool windowDepthUsed = false;  // a depth-tested draw reached the window before the background
    bool depthOwed = false;        // the window's depth buffer lacks the layer's mesh (and is to get it)
    bool meshInLayer = false;
    MeshDraw pending;
    GLState pendingState{};
    ofSceneLayerControl::Counts counts;
};

Layer layer;

bool sameState(const GLState& a, const GLState& b) { return std::memcmp(&a, &b, sizeof(GLState)) == 0; }

bool sameMesh(const MeshDraw& a, const MeshDraw& b) {
    return a.mesh == b.mesh && a.revision == b.revision && a.style == b.style && a.primitive == b.primitive &&
           a.indexed == b.indexed && a.useColors == b.useColors && a.useNormals == b.useNormals &&
           a.context == b.context && std::memcmp(a.buffers, b.buffers, sizeof(a.buffers)) == 0;
}

bool usesDestinationAlpha(GLint factor) {
    return factor == GL_DST_ALPHA || factor == GL_ONE_MINUS_DST_ALPHA || factor == GL_SRC_ALPHA_SATURATE;
}

// GL's state now, or false when it holds something the layer doesn't follow.
bool readState(GLState& s, bool withMatrices) {
    for (GLenum sw : kUnmodelledSwitches) {
        if (glIsEnabled(sw)) return false;
    }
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

    std::memset(&s, 0, sizeof s);
    if (withMatrices) {
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        glGetFloatv(GL_CURRENT_COLOR, s.color);
    }
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetFloatv(GL_DEPTH_RANGE, s.depthRange);
    for (int i = 0; i < 12; ++i) s.enabled[i] = glIsEnabled(kKeyedSwitches[i]);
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
    // What the window's depth and stencil were cleared to this frame: the layer's start from the same.
    s.depthClear = layer.clear.depth;
    s.stencilClear = layer.clear.stencil;
    // A window without alpha reads its destination alpha as 1; the layer's images have alpha.
    if (!layer.windowHasAlpha) {
        for (int i = 0; i < 4; ++i) {
            if (s.enabled[1] && usesDestinationAlpha(s.blend[i])) return false;
        }
    }
    return true;
}

void deleteTarget(Target& t) {
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
}

void forget() {
    layer.backgroundValid = false;
    layer.sceneValid = false;
}

void release() {
    deleteTarget(layer.background);
    deleteTarget(layer.scene);
    layer.width = layer.height = 0;
    forget();
}

void unsupported(const std::string& why) {
    ofLogVerbose("ofSceneLayer") << why << ": the scene is drawn anew every frame";
    layer.supported = false;
}

// On first use in each context: whether the layer can work there, and in what formats.
void setUpForContext() {
    static ofEventListener releasing = ofGLContextReleasing().newListener([](unsigned long& id) {
        if (id == layer.context) release();
    });
    layer = Layer{};
    layer.context = ofGetGLContextId();
    const char* env = std::getenv("VELLOMAR_SCENE_LAYER");
    layer.enabled = !(env && std::string(env) == "0");
    if (!layer.enabled) return;
    layer.supported = true;
    if (!GLEW_VERSION_3_2) return unsupported("OpenGL older than 3.2 (framebuffer objects, depth clamping)");
    if (!(GLEW_VERSION_4_5 || GLEW_ARB_clip_control)) return unsupported("no clip control");
    GLint samples = 0, red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    if (samples > 0) return unsupported("a multisampled window");
    if (red != 8 || green != 8 || blue != 8 || (alpha != 8 && alpha != 0)) {
        return unsupported("a window colour format other than 8 bits a channel");
    }
    layer.windowHasAlpha = alpha == 8;
    if (depth == 24 && stencil == 8) {
        layer.depthFormat = GL_DEPTH24_STENCIL8;
        layer.depthAttachment = GL_DEPTH_STENCIL_ATTACHMENT;
    } else if (stencil == 0 && (depth == 16 || depth == 24 || depth == 32)) {
        layer.depthFormat = depth == 16 ? GL_DEPTH_COMPONENT16 : depth == 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32;
        layer.depthAttachment = GL_DEPTH_ATTACHMENT;
    } else if (depth != 0 || stencil != 0) {
        return unsupported("no depth format like the window's (" + std::to_string(depth) + " depth, " +
                           std::to_string(stencil) + " stencil bits)");
    }
}

bool makeTarget(Target& t, bool withDepth) {
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // In the window's byte order, so that copies to it are plain copies.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, layer.width, layer.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (withDepth && layer.depthFormat != 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, layer.depthFormat, layer.width, layer.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, layer.depthAttachment, GL_RENDERBUFFER, t.depth);
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

bool active() { return layer.enabled && layer.supported && layer.context == ofGetGLContextId(); }

// The layer's images, of this size; false when they can't be made in this context.
bool sized(int width, int height) {
    if (layer.width == width && layer.height == height) return true;
    release();
    layer.width = width;
    layer.height = height;
    if (makeTarget(layer.background, false) && makeTarget(layer.scene, true)) return true;
    release();
    unsupported("framebuffer objects in the window's formats are incomplete");
    return false;
}

// Drawing into the layer. Mesa keeps a window's rows top first and draws into it through a flipped
// viewport, with the edge rules turned to match; a framebuffer object keeps GL's bottom-first order.
// Drawn with the clip origin at the top, the layer gets the window's viewport and edge rules, so every
// primitive covers exactly the pixels it covers in the window, and its rows lie in the window's order.
void bindLayer(GLuint framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint depthMode = GL_NEGATIVE_ONE_TO_ONE;
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &depthMode);
    glClipControl(GL_UPPER_LEFT, static_cast<GLenum>(depthMode));
}

void bindWindow() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depthMode = GL_NEGATIVE_ONE_TO_ONE;
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &depthMode);
    glClipControl(GL_LOWER_LEFT, static_cast<GLenum>(depthMode));
}

// A whole-window copy between framebuffers (0: the window). The layer's images are upside down in GL's
// terms, so copies between them and the window turn them over (in memory, a plain copy of rows). The
// scissor test would clip it.
void copy(GLuint from, GLuint to, GLbitfield what) {
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    const bool turn = (from == 0) != (to == 0);
    glBlitFramebuffer(0, 0, layer.width, layer.height, 0, turn ? layer.height : 0, layer.width, turn ? 0 : layer.height,
                      what, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

GLbitfield depthBits() {
    if (layer.depthFormat == 0) return 0;
    return layer.depthAttachment == GL_DEPTH_STENCIL_ATTACHMENT ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_DEPTH_BUFFER_BIT;
}

// The gradient covers the window whatever was there only when blending can't mix in what was.
bool opaque(const GLState& s, const ofColor& start, const ofColor& end) {
    if (!s.enabled[1]) return true;
    const bool opaqueColors = start.a == 255 && end.a == 255;
    const bool alphaBlend = s.blend[0] == GL_SRC_ALPHA && s.blend[1] == GL_ONE_MINUS_SRC_ALPHA &&
                            s.blend[4] == GL_FUNC_ADD;
    const bool alphaKept = (s.blend[2] == GL_ONE || s.blend[2] == GL_SRC_ALPHA) &&
                           (s.blend[3] == GL_ONE_MINUS_SRC_ALPHA || s.blend[3] == GL_ZERO) && s.blend[5] == GL_FUNC_ADD;
    return opaqueColors && alphaBlend && alphaKept;
}


// The window's colour as the old way would have it: the gradient it still owes, or the clear.
void settleColor() {
    if (layer.phase == Phase::Background) {
        copy(layer.background.framebuffer, 0, GL_COLOR_BUFFER_BIT);
        layer.clear.colorOwed = false;
        layer.phase = Phase::Off;  // the rest of the frame draws the old way
    }
    if (!layer.clear.colorOwed) return;
    layer.clear.colorOwed = false;
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glClearColor(layer.clear.color[0], layer.clear.color[1], layer.clear.color[2], layer.clear.color[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}

// The window's depth and stencil as the old way would have them: the layer's mesh, or the clear.
void settleDepth() {
    if (layer.depthOwed) {
        copy(layer.scene.framebuffer, 0, depthBits());
        layer.depthOwed = false;
        layer.clear.depthOwed = false;
    }
    if (!layer.clear.depthOwed) return;
    layer.clear.depthOwed = false;
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    glClearDepth(layer.clear.depth);
    glClearStencil(layer.clear.stencil);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPopAttrib();
}

// The clear can wait when nothing but its own values decides what it does.
bool plainClear() {
    GLint framebuffer = 0, stencilMask = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    return framebuffer == 0 && !glIsEnabled(GL_SCISSOR_TEST) && (stencilMask & 0xff) == 0xff && mask[0] && mask[1] &&
           mask[2] && mask[3];
}

}  // namespace

void frameEnding() {
    if (active()) settleColor();
}

bool frameStarted(int width, int height) {
    if (layer.context != ofGetGLContextId()) setUpForContext();
    layer.windowWidth = width;
    layer.windowHeight = height;
    layer.phase = Phase::Idle;
    layer.windowDepthUsed = false;
    layer.depthOwed = false;
    layer.meshInLayer = false;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, layer.clear.color);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &layer.clear.depth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &layer.clear.stencil);
    const bool later = active() && plainClear();
    layer.clear.colorOwed = layer.clear.depthOwed = later;
    return later;
}

bool background(const ofColor& start, const ofColor& end, ofGradientMode mode, const std::function<void()>& draw) {
    if (!active()) return false;
    const Phase phase = layer.phase;
    layer.phase = Phase::Off;
    if (phase != Phase::Idle || layer.windowDepthUsed) return false;
    GLint viewport[4] = {0, 0, 0, 0}, readFramebuffer = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    // The gradient fills the viewport: the layer keeps it only when that is the whole window.
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != layer.windowWidth ||
        viewport[3] != layer.windowHeight || readFramebuffer != 0) {
        return false;
    }
    GLState state;
    if (!readState(state, false) || !opaque(state, start, end) || !sized(viewport[2], viewport[3])) return false;

    if (!layer.backgroundValid || !sameState(state, layer.backgroundState) || start != layer.start ||
        end != layer.end || mode != layer.mode) {
        bindLayer(layer.background.framebuffer);
        draw();
        bindWindow();
        layer.backgroundValid = true;
        layer.backgroundState = state;
        layer.start = start;
        layer.end = end;
        layer.mode = mode;
        layer.sceneValid = false;
    }
    // Copied to the window only if something else is drawn before the mesh: the mesh brings it along.
    layer.phase = Phase::Background;
    return true;
}

std::size_t meshBegin(const MeshDraw& draw) {
    layer.meshInLayer = false;
    if (layer.phase != Phase::Background) {
        beforeDraw();
        return 0;
    }
    GLState state;
    if (!readState(state, true)) {
        beforeDraw();
        return 0;
    }
    layer.phase = Phase::Off;
    const bool extend = layer.sceneValid && sameState(state, layer.sceneState) && sameMesh(draw, layer.sceneMesh) &&
                        draw.count >= layer.sceneCount && (draw.appendable || draw.count == layer.sceneCount);
    std::size_t first = layer.sceneCount;
    if (!extend) {
        // Anew: the background under a cleared depth buffer, as the window had them.
        copy(layer.background.framebuffer, layer.scene.framebuffer, GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, layer.scene.framebuffer);
        if (GLbitfield bits = depthBits()) {
            glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glDepthMask(GL_TRUE);
            glStencilMask(~0u);
            glClearDepth(layer.clear.depth);
            glClearStencil(layer.clear.stencil);
            glClear(bits);
            glPopAttrib();
        }
        first = 0;
        ++layer.counts.whole;
    } else {
        ++layer.counts.extended;
    }
    bindLayer(layer.scene.framebuffer);
    layer.meshInLayer = true;
    layer.pending = draw;
    layer.pendingState = state;
    return first;
}

void meshEnd() {
    if (!layer.meshInLayer) return;
    layer.meshInLayer = false;
    bindWindow();
    layer.sceneValid = true;
    layer.sceneState = layer.pendingState;
    layer.sceneMesh = layer.pending;
    layer.sceneCount = layer.pending.count;
    copy(layer.scene.framebuffer, 0, GL_COLOR_BUFFER_BIT);
    layer.clear.colorOwed = false;
    layer.phase = Phase::Drawn;
    layer.depthOwed = depthBits() != 0;
    if (layer.depthOwed) layer.clear.depthOwed = false;
}

void beforeDraw() {
    if (!active()) return;
    settleColor();
    // Only depth- or stencil-tested drawing writes those buffers or reads them.
    if (!glIsEnabled(GL_DEPTH_TEST) && !glIsEnabled(GL_STENCIL_TEST)) return;
    if (layer.phase == Phase::Idle) layer.windowDepthUsed = true;
    settleDepth();
}

void beforeExternalDrawing(bool depthToo) {
    if (!active()) return;
    settleColor();
    if (depthToo) settleDepth();
}

}  // namespace ofSceneLayer

ofSceneLayerControl::Counts ofSceneLayerControl::counts() { return ofSceneLayer::layer.counts; }
