// The retained scene layer: its images, and what each frame captures into them and replays from them
// (see ofSceneLayer.h for the promise it keeps). Every function runs on the drawing thread with the
// window's context current, and leaves the window's framebuffer bound with GL's own clip origin, except
// from meshBegin to meshEnd, when the mesh's draw calls go into the layer's image.
// Sections: set-up and the images; copies and owed clears; the frame; the background; the mesh.

#include "ofSceneLayer.h"

#include <string>

#include "ofLog.h"

using ofSceneLayerKey::GLState;
using ofSceneLayerKey::Gradient;
using ofSceneLayerKey::MeshDraw;

namespace {

// What the current context offers the layer, or why it can't have one.
struct ContextFormats {
    GLenum depthFormat = 0, depthAttachment = 0;  // none when the window has no depth buffer
    bool windowHasAlpha = true;
    std::string unsupported;
};

ContextFormats contextFormats() {
    ContextFormats f;
    if (!GLEW_VERSION_3_2) {
        f.unsupported = "OpenGL older than 3.2 (framebuffer objects, depth clamping)";
        return f;
    }
    if (!(GLEW_VERSION_4_5 || GLEW_ARB_clip_control)) {
        f.unsupported = "no clip control";
        return f;
    }
    GLint samples = 0, red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    if (samples > 0) {
        f.unsupported = "a multisampled window";
    } else if (red != 8 || green != 8 || blue != 8 || (alpha != 8 && alpha != 0)) {
        f.unsupported = "a window colour format other than 8 bits a channel";
    } else if (depth == 24 && stencil == 8) {
        f.depthFormat = GL_DEPTH24_STENCIL8;
        f.depthAttachment = GL_DEPTH_STENCIL_ATTACHMENT;
    } else if (stencil == 0 && (depth == 16 || depth == 24 || depth == 32)) {
        f.depthFormat = depth == 16 ? GL_DEPTH_COMPONENT16 : depth == 24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT32;
        f.depthAttachment = GL_DEPTH_ATTACHMENT;
    } else if (depth != 0 || stencil != 0) {
        f.unsupported = "no depth format like the window's (" + std::to_string(depth) + " depth, " +
                        std::to_string(stencil) + " stencil bits)";
    }
    f.windowHasAlpha = alpha == 8;
    return f;
}

// The gradient covers the window whatever was there only when blending can't mix in what was.
bool opaque(const GLState& s, const Gradient& g) {
    if (!ofSceneLayerKey::blends(s)) return true;
    const bool opaqueColors = g.start.a == 255 && g.end.a == 255;
    const bool alphaBlend = s.blend[0] == GL_SRC_ALPHA && s.blend[1] == GL_ONE_MINUS_SRC_ALPHA &&
                            s.blend[4] == GL_FUNC_ADD;
    const bool alphaKept = (s.blend[2] == GL_ONE || s.blend[2] == GL_SRC_ALPHA) &&
                           (s.blend[3] == GL_ONE_MINUS_SRC_ALPHA || s.blend[3] == GL_ZERO) && s.blend[5] == GL_FUNC_ADD;
    return opaqueColors && alphaBlend && alphaKept;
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

}  // namespace

// ---- set-up and the images ----

ofSceneLayer::ofSceneLayer() {
    const ContextFormats formats = contextFormats();
    if (!formats.unsupported.empty()) {
        unsupported(formats.unsupported.c_str());
        return;
    }
    supported = true;
    depthFormat = formats.depthFormat;
    depthAttachment = formats.depthAttachment;
    windowHasAlpha = formats.windowHasAlpha;
}

ofSceneLayer::~ofSceneLayer() { release(); }

void ofSceneLayer::unsupported(const char* why) {
    ofLogVerbose("ofSceneLayer") << why << ": the scene is drawn anew every frame";
    supported = false;
}

bool ofSceneLayer::makeTarget(Target& t, bool withDepth) {
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // In the window's byte order, so that copies to it are plain copies.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (withDepth && depthFormat != 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, t.depth);
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void ofSceneLayer::release() {
    for (Target* t : {&backgroundImage, &sceneImage}) {
        if (t->framebuffer) glDeleteFramebuffers(1, &t->framebuffer);
        if (t->color) glDeleteTextures(1, &t->color);
        if (t->depth) glDeleteRenderbuffers(1, &t->depth);
        *t = Target{};
    }
    width = height = 0;
    backgroundValid = false;
    sceneValid = false;
}

// The layer's images, of this size; false when they can't be made in this context.
bool ofSceneLayer::sized(int w, int h) {
    if (width == w && height == h) return true;
    release();
    width = w;
    height = h;
    if (makeTarget(backgroundImage, false) && makeTarget(sceneImage, true)) return true;
    release();
    unsupported("framebuffer objects in the window's formats are incomplete");
    return false;
}

bool ofSceneLayer::readState(GLState& state, bool withMatrices) const {
    return ofSceneLayerKey::readGLState(state, withMatrices, clear.depth, clear.stencil, windowHasAlpha);
}

// ---- copies and owed clears ----

// A whole-window copy between framebuffers (0: the window). The layer's images are upside down in GL's
// terms, so copies between them and the window turn them over (in memory, a plain copy of rows). The
// scissor test would clip it.
void ofSceneLayer::copy(GLuint from, GLuint to, GLbitfield what) {
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    const bool turn = (from == 0) != (to == 0);
    glBlitFramebuffer(0, 0, width, height, 0, turn ? height : 0, width, turn ? 0 : height, what, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

GLbitfield ofSceneLayer::depthBits() const {
    if (depthFormat == 0) return 0;
    return depthAttachment == GL_DEPTH_STENCIL_ATTACHMENT ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_DEPTH_BUFFER_BIT;
}

// The window's colour as the old way would have it: the gradient it still owes, or the clear.
void ofSceneLayer::settleColor() {
    if (phase == Phase::Background) {
        copy(backgroundImage.framebuffer, 0, GL_COLOR_BUFFER_BIT);
        clear.colorOwed = false;
        phase = Phase::Off;  // the rest of the frame draws the old way
    }
    if (!clear.colorOwed) return;
    clear.colorOwed = false;
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glClearColor(clear.color[0], clear.color[1], clear.color[2], clear.color[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}

// The window's depth and stencil as the old way would have them: the layer's mesh, or the clear.
void ofSceneLayer::settleDepth() {
    if (depthOwed) {
        copy(sceneImage.framebuffer, 0, depthBits());
        depthOwed = false;
        clear.depthOwed = false;
    }
    if (!clear.depthOwed) return;
    clear.depthOwed = false;
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    glClearDepth(clear.depth);
    glClearStencil(clear.stencil);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPopAttrib();
}

// ---- the frame ----

bool ofSceneLayer::frameStarted(int w, int h) {
    windowWidth = w;
    windowHeight = h;
    phase = Phase::Idle;
    windowDepthUsed = false;
    depthOwed = false;
    meshInLayer = false;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.color);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clear.depth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clear.stencil);
    const bool later = active() && plainClear();
    clear.colorOwed = clear.depthOwed = later;
    return later;
}

void ofSceneLayer::frameEnding() {
    if (active()) settleColor();
}

void ofSceneLayer::beforeDraw() {
    if (!active()) return;
    settleColor();
    // Only depth- or stencil-tested drawing writes those buffers or reads them.
    if (!glIsEnabled(GL_DEPTH_TEST) && !glIsEnabled(GL_STENCIL_TEST)) return;
    if (phase == Phase::Idle) windowDepthUsed = true;
    settleDepth();
}

void ofSceneLayer::beforeExternalDrawing(bool depthToo) {
    if (!active()) return;
    settleColor();
    if (depthToo) settleDepth();
}

// ---- the background ----

bool ofSceneLayer::background(const Gradient& g, const std::function<void()>& draw) {
    if (!active()) return false;
    const Phase was = phase;
    phase = Phase::Off;
    if (was != Phase::Idle || windowDepthUsed) return false;
    GLint viewport[4] = {0, 0, 0, 0}, readFramebuffer = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    // The gradient fills the viewport: the layer keeps it only when that is the whole window.
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != windowWidth || viewport[3] != windowHeight ||
        readFramebuffer != 0) {
        return false;
    }
    GLState state;
    if (!readState(state, false) || !opaque(state, g) || !sized(viewport[2], viewport[3])) return false;

    if (!backgroundValid || !ofSceneLayerKey::sameGLState(state, backgroundState) ||
        !ofSceneLayerKey::sameGradient(g, gradient)) {
        bindLayer(backgroundImage.framebuffer);
        draw();
        bindWindow();
        backgroundValid = true;
        backgroundState = state;
        gradient = g;
        sceneValid = false;
    }
    // Copied to the window only if something else is drawn before the mesh: the mesh brings it along.
    phase = Phase::Background;
    return true;
}

// ---- the mesh ----

std::size_t ofSceneLayer::meshBegin(const MeshDraw& draw) {
    meshInLayer = false;
    if (phase != Phase::Background) {
        beforeDraw();
        return 0;
    }
    GLState state;
    if (!readState(state, true)) {
        beforeDraw();
        return 0;
    }
    phase = Phase::Off;
    const bool extend = sceneValid && ofSceneLayerKey::sameGLState(state, sceneState) &&
                        ofSceneLayerKey::sameMesh(draw, sceneMesh) && draw.count >= sceneCount &&
                        (draw.appendable || draw.count == sceneCount);
    std::size_t first = sceneCount;
    if (!extend) {
        // Anew: the background under a cleared depth buffer, as the window had them.
        copy(backgroundImage.framebuffer, sceneImage.framebuffer, GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneImage.framebuffer);
        if (GLbitfield bits = depthBits()) {
            glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glDepthMask(GL_TRUE);
            glStencilMask(~0u);
            glClearDepth(clear.depth);
            glClearStencil(clear.stencil);
            glClear(bits);
            glPopAttrib();
        }
        first = 0;
        ++drawnWhole;
    } else {
        ++extended;
    }
    bindLayer(sceneImage.framebuffer);
    meshInLayer = true;
    pending = draw;
    pendingState = state;
    return first;
}

void ofSceneLayer::meshEnd() {
    if (!meshInLayer) return;
    meshInLayer = false;
    bindWindow();
    sceneValid = true;
    sceneState = pendingState;
    sceneMesh = pending;
    sceneCount = pending.count;
    copy(sceneImage.framebuffer, 0, GL_COLOR_BUFFER_BIT);
    clear.colorOwed = false;
    phase = Phase::Drawn;
    depthOwed = depthBits() != 0;
    if (depthOwed) clear.depthOwed = false;
}
