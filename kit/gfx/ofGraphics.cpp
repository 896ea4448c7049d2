/*
 * Implements immediate-mode drawing over fixed-function OpenGL. A current style (colour, fill,
 * rect mode, blending, line width, circle resolution) is kept in memory with a push/pop stack.
 * There are also matrix helpers on the model-view stack, a pixel-mapped screen setup, gradient
 * backgrounds and basic shapes. Setters store their value even without a GL context and touch GL
 * only when one exists; the stored style reaches GL again through ofSetStyle and ofPopStyle.
 * Shapes read the style when they are drawn and hand client-side positions to ofGL::drawPositions.
 */
#include "ofGraphics.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ofAppRunner.h"
#include "ofGLUtils.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofSceneLayerHooks.h"

namespace {

// This is the style that every setter edits and every shape reads.
ofStyle currentStyle;
// Holds copies saved by ofPushStyle; ofPopStyle restores the last one.
std::vector<ofStyle> styleStack;

void applyBlending(ofBlendMode mode) {
    switch (mode) {
        case OF_BLENDMODE_DISABLED: glDisable(GL_BLEND); break;
        case OF_BLENDMODE_ALPHA:
            glEnable(GL_BLEND);
            // Alpha combines as src_a + dst_a·(1 − src_a), so translucent drawing over an opaque
            // target stays opaque: 0.5 over 1.0 keeps 1.0.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case OF_BLENDMODE_ADD:
            glEnable(GL_BLEND);
            // Colours add, weighted by the source alpha, so overlapping shapes brighten.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
    }
}

void applyStyle(const ofStyle& s) {
    // Without a context, only the stored style changes.
    if (!ofGL::hasContext()) return;
    glColor4ub(s.color.r, s.color.g, s.color.b, s.color.a);
    applyBlending(s.blendingMode);
    glLineWidth(s.lineWidth);
}

int circleSegments(float radius) {
    if (currentStyle.circleResolution > 0) return currentStyle.circleResolution;
    // About one segment per 4 px of circumference: small dots stay cheap, large circles stay round.
    const int bySize = static_cast<int>(std::ceil(2 * OF_PI * std::fabs(radius) / 4));
    // Radius 10 gives ceil(15.7) = 16, which is raised to 20. Radius 200 gives 315, which is cut
    // to 256.
    return std::clamp(bySize, 20, 256);
}

// Runs `draw` with a pixel projection over the current viewport and identity model-view, then restores
// both matrices.
template <typename F>
void withPixelProjection(float width, float height, F draw) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // A top of 0 and a bottom of height flip y, so y grows downward as window pixels do.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    draw();
    // Projection is popped first so that model-view is the mode left current for callers.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace

// ---- style ----

ofStyle ofGetStyle() { return currentStyle; }

void ofSetStyle(const ofStyle& style) {
    currentStyle = style;
    applyStyle(currentStyle);
}

// Only the stored style is copied; GL is not touched until the pop.
void ofPushStyle() { styleStack.push_back(currentStyle); }

void ofPopStyle() {
    if (styleStack.empty()) {
        ofLogWarning("ofGraphics") << "ofPopStyle(): no style was pushed";
        return;
    }
    // ofSetStyle sends colour, blending and line width back to GL before the saved copy is
    // dropped.
    ofSetStyle(styleStack.back());
    styleStack.pop_back();
}

void ofSetColor(int gray) { ofSetColor(gray, gray, gray, 255); }
void ofSetColor(int r, int g, int b) { ofSetColor(r, g, b, 255); }
void ofSetColor(int r, int g, int b, int a) {
    currentStyle.color = ofColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
    if (ofGL::hasContext()) glColor4ub(currentStyle.color.r, currentStyle.color.g, currentStyle.color.b, currentStyle.color.a);
}
void ofSetColor(const ofColor& c) { ofSetColor(c.r, c.g, c.b, c.a); }
void ofSetColor(const ofColor& c, int alpha) { ofSetColor(c.r, c.g, c.b, alpha); }
// For example, 0xFF8000 gives 255, 128, 0, fully opaque.
void ofSetHexColor(int hex) { ofSetColor((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff, 255); }

// Fill needs no GL call, because shapes choose their primitive from it when drawn.
void ofFill() { currentStyle.fill = OF_FILLED; }
void ofNoFill() { currentStyle.fill = OF_OUTLINE; }
bool ofGetFill() { return currentStyle.fill == OF_FILLED; }

void ofSetRectMode(ofRectMode mode) { currentStyle.rectMode = mode; }
// Any int other than OF_RECTMODE_CENTER selects corner mode.
void ofSetRectMode(int mode) { ofSetRectMode(mode == OF_RECTMODE_CENTER ? OF_RECTMODE_CENTER : OF_RECTMODE_CORNER); }
ofRectMode ofGetRectMode() { return currentStyle.rectMode; }

void ofEnableAlphaBlending() { ofEnableBlendMode(OF_BLENDMODE_ALPHA); }
void ofDisableAlphaBlending() { ofEnableBlendMode(OF_BLENDMODE_DISABLED); }
void ofEnableBlendMode(ofBlendMode mode) {
    currentStyle.blendingMode = mode;
    if (ofGL::hasContext()) applyBlending(mode);
}

void ofSetLineWidth(float width) {
    currentStyle.lineWidth = width;
    if (ofGL::hasContext()) glLineWidth(width);
}

// A negative value becomes 0, which makes circleSegments derive the count from the radius.
void ofSetCircleResolution(int segments) { currentStyle.circleResolution = std::max(0, segments); }

// ---- matrices ----

void ofPushMatrix() {
    if (!ofGL::hasContext()) return;
    glMatrixMode(GL_MODELVIEW);
    GLint depth = 0, maxDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxDepth);
    // Depth is checked first, so an overflow is logged and skipped rather than raising a GL
    // stack-overflow error.
    if (depth >= maxDepth) {
        ofLogError("ofGraphics") << "ofPushMatrix(): the matrix stack is full (" << maxDepth << " levels)";
        return;
    }
    glPushMatrix();
}

void ofPopMatrix() {
    if (!ofGL::hasContext()) return;
    glMatrixMode(GL_MODELVIEW);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // Depth 1 is the base matrix, which GL cannot pop; an unmatched pop is logged and ignored.
    if (depth <= 1) {
        ofLogWarning("ofGraphics") << "ofPopMatrix(): no matrix was pushed";
        return;
    }
    glPopMatrix();
}

void ofTranslate(float x, float y, float z) {
    if (!ofGL::hasContext()) return;
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(x, y, z);
}
void ofTranslate(const ofVec3f& v) { ofTranslate(v.x, v.y, v.z); }

void ofScale(float x, float y, float z) {
    if (!ofGL::hasContext()) return;
    glMatrixMode(GL_MODELVIEW);
    glScalef(x, y, z);
}

// ---- screen view ----

void ofSetupScreen() {
    if (!ofGL::hasContext()) return;
    const ofRectangle vp = ofGetCurrentViewport();
    // Zero or negative sizes become 1, which keeps the aspect ratio and the clip planes finite.
    const double w = vp.width > 0 ? vp.width : 1, h = vp.height > 0 ? vp.height : 1;
    // A 60-degree perspective whose plane z = 0 lies at the distance where one unit is one pixel, so that
    // flat drawing is pixel-exact and things drawn off the plane still look three-dimensional.
    const float fov = 60;
    // For example, height 600 at 60 degrees gives 300 / tan 30° ≈ 519.6.
    const double dist = ofGetPixelScaleDistance(static_cast<float>(h), fov);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near and far planes sit at a tenth and ten times the pixel-scale distance.
    gluPerspective(fov, w / h, dist / 10, dist * 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The eye sits over the viewport centre, looking straight down minus z.
    gluLookAt(w / 2, h / 2, dist, w / 2, h / 2, 0, 0, 1, 0);
    // Origin at the top-left, y down.
    glScalef(1, -1, 1);
    // Together with the flip before it, a point at y maps to h − y, so y 0 lands on the top edge.
    glTranslatef(0, static_cast<float>(-h), 0);
}

float ofGetPixelScaleDistance(float viewportHeight, float fovDegrees) {
    // This is the distance at which the viewport height exactly fills the vertical field of view:
    // half the height over the tangent of half the angle.
    return static_cast<float>((viewportHeight / 2.0) / std::tan(fovDegrees / 2.0 * OF_PI / 180.0));
}

ofRectangle ofGetCurrentViewport() {
    // Returns an empty rectangle when there is no context.
    if (!ofGL::hasContext()) return {};
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    // GL counts rows from the bottom; the kit from the top.
    const int windowHeight = ofGetHeight();
    // For example, window height 600 with a GL viewport at y 0 and height 200 gives a top of 400.
    return ofRectangle(static_cast<float>(vp[0]), static_cast<float>(windowHeight - (vp[1] + vp[3])),
                       static_cast<float>(vp[2]), static_cast<float>(vp[3]));
}

void ofBackgroundGradient(const ofColor& start, const ofColor& end, ofGradientMode mode) {
    if (!ofGL::hasContext()) return;
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    const float w = static_cast<float>(vp[2]), h = static_cast<float>(vp[3]);

    // Drawn every frame: the vertices live on the stack.
    constexpr int n = 64;  // rim segments of the circular gradient
    struct Vertex {
        float x, y, z;
        unsigned char r, g, b, a;
    };
    // Sized for the largest case, the circular one: its centre plus n+1 rim points. Linear uses 4
    // vertices and the third mode uses 6.
    Vertex vertices[n + 2];
    int count = 0;
    auto add = [&](float x, float y, const ofColor& c) { vertices[count++] = {x, y, 0, c.r, c.g, c.b, c.a}; };
    GLenum primitive = GL_TRIANGLE_FAN;
    if (mode == OF_GRADIENT_CIRCULAR) {
        // A fan whose rim circle passes through the corners; the polygon is grown by 1/cos(pi/n) so that
        // it covers the whole circle, corners included.
        const float radius = static_cast<float>(std::hypot(w, h) / 2 / std::cos(OF_PI / n));
        add(w / 2, h / 2, start);
        // i runs up to n, so the last rim point repeats the first and closes the fan.
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * OF_PI * i / n;
            add(w / 2 + radius * static_cast<float>(std::cos(a)), h / 2 + radius * static_cast<float>(std::sin(a)), end);
        }
    } else if (mode == OF_GRADIENT_LINEAR) {
        primitive = GL_TRIANGLE_STRIP;
        add(0, 0, start);
        add(w, 0, start);
        add(0, h, end);
        add(w, h, end);
    } else {
        // In any other mode, the end colour sits at the top and bottom edges and the start colour
        // along the middle line.
        primitive = GL_TRIANGLE_STRIP;
        add(0, 0, end);
        add(w, 0, end);
        add(0, h / 2, start);
        add(w, h / 2, start);
        add(0, h, end);
        add(w, h, end);
    }

    // Behind everything: no depth test, no depth writes; the caller's depth state comes back afterwards.
    const auto draw = [&] {
        const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
        GLboolean depthMask = GL_TRUE;
        // The write mask is saved so it can be restored exactly, not just turned back on.
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        withPixelProjection(w, h, [&] {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices[0].x);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices[0].r);
            glDrawArrays(primitive, 0, count);
            glDisableClientState(GL_COLOR_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        });
        glDepthMask(depthMask);
        if (depthTest) glEnable(GL_DEPTH_TEST);
        // The colour array leaves GL's current colour undefined, so the style colour is set again.
        ofGL::applyColor(currentStyle.color);
    };
    // The scene layer keeps the gradient while it stays the same, and copies it to the window.
    if (!ofSceneLayerHooks::background({start, end, static_cast<int>(mode)}, draw)) {
        // A false return means the layer did not take the gradient, so it is drawn straight away.
        ofSceneLayerHooks::beforeDraw();
        draw();
    }
}

// ---- shapes ----

void ofRect(float x, float y, float w, float h) {
    if (!ofGL::hasContext()) return;
    // Centre mode moves the corner back by half the size: x 100 with width 40 starts at 80.
    if (currentStyle.rectMode == OF_RECTMODE_CENTER) {
        x -= w / 2;
        y -= h / 2;
    }
    const float xyz[] = {x, y, 0, x + w, y, 0, x + w, y + h, 0, x, y + h, 0};
    // Filled rectangles use a fan over the four corners; outlines use a closed loop.
    ofGL::drawPositions(currentStyle.fill == OF_FILLED ? GL_TRIANGLE_FAN : GL_LINE_LOOP, xyz, 4, currentStyle.color);
}

void ofRect(const ofRectangle& r) { ofRect(r.x, r.y, r.width, r.height); }

void ofLine(float x1, float y1, float x2, float y2) { ofLine(ofVec3f(x1, y1, 0), ofVec3f(x2, y2, 0)); }

void ofLine(const ofVec3f& a, const ofVec3f& b) {
    if (!ofGL::hasContext()) return;
    const float xyz[] = {a.x, a.y, a.z, b.x, b.y, b.z};
    ofGL::drawPositions(GL_LINES, xyz, 2, currentStyle.color);
}

void ofCircle(float x, float y, float radius) { ofCircle(ofVec3f(x, y, 0), radius); }

void ofCircle(const ofVec3f& c, float radius) {
    if (!ofGL::hasContext()) return;
    const int n = circleSegments(radius);
    std::vector<float> xyz;
    xyz.reserve(static_cast<std::size_t>(n + 2) * 3);
    const bool filled = currentStyle.fill == OF_FILLED;
    // The fan starts at the centre, ahead of the rim points.
    if (filled) xyz.insert(xyz.end(), {c.x, c.y, c.z});
    for (int i = 0; i < n; ++i) {
        const double a = 2 * OF_PI * i / n;
        xyz.insert(xyz.end(), {c.x + radius * static_cast<float>(std::cos(a)), c.y + radius * static_cast<float>(std::sin(a)), c.z});
    }
    // The first rim point sits at indices 3–5, right after the centre.
    if (filled) xyz.insert(xyz.end(), {xyz[3], xyz[4], xyz[5]});  // close the fan
    // Outlines have only the n rim points and rely on the loop primitive to close them.
    ofGL::drawPositions(filled ? GL_TRIANGLE_FAN : GL_LINE_LOOP, xyz.data(), static_cast<int>(xyz.size() / 3), currentStyle.color);
}

void ofSetSmoothLighting(bool smooth) {
    if (!ofGL::hasContext()) return;
    // Flat shading colours each primitive from a single vertex instead of interpolating.
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
}

void ofPrepareExternalDrawing(bool depthToo) { ofSceneLayerHooks::beforeExternalDrawing(depthToo); }
