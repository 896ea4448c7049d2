// ofBeginShape / ofVertex / ofEndShape: polygons given point by point. Filled polygons go through GLU's
// tessellator, so concave and self-crossing outlines fill correctly (odd winding rule).

#include <GL/glew.h>
#include <GL/glu.h>

#include <array>
#include <deque>
#include <vector>

#include "ofGLUtils.h"
#include "ofGraphics.h"
#include "ofLog.h"

#ifndef CALLBACK
#define CALLBACK
#endif

namespace {

std::vector<ofVec3f> shapePoints;
bool shapeOpen = false;

// The tessellator's output: plain triangles (the edge-flag callback rules out fans and strips).
struct Tessellation {
    std::vector<float> triangles;                  // xyz per vertex
    std::deque<std::array<GLdouble, 3>> vertices;  // inputs and intersections; stable addresses
    GLenum error = 0;
};

void CALLBACK onTessBegin(GLenum /*type*/, void* /*data*/) {}
void CALLBACK onTessEdgeFlag(GLboolean /*flag*/, void* /*data*/) {}
void CALLBACK onTessEnd(void* /*data*/) {}

void CALLBACK onTessVertex(void* vertex, void* data) {
    const GLdouble* v = static_cast<const GLdouble*>(vertex);
    auto* t = static_cast<Tessellation*>(data);
    t->triangles.insert(t->triangles.end(), {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
}

void CALLBACK onTessCombine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4], void** out, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    t->vertices.push_back({coords[0], coords[1], coords[2]});
    *out = t->vertices.back().data();
}

void CALLBACK onTessError(GLenum error, void* data) { static_cast<Tessellation*>(data)->error = error; }

GLUtesselator* tessellator() {
    static GLUtesselator* tess = [] {
        GLUtesselator* t = gluNewTess();
        if (!t) return t;
        gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(onTessBegin));
        gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(onTessEdgeFlag));
        gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(onTessVertex));
        gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(onTessEnd));
        gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(onTessCombine));
        gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(onTessError));
        return t;
    }();
    return tess;
}

// The area between a graph and a horizontal base line, as plots give it: a first and a last point on the
// base line straight below (or above) their neighbours, and between them points whose x never falls and
// that all lie on one side of the base line, in one plane z. Such an outline is a simple polygon whose
// vertical strips are its triangles, so it needs no tessellator: the same pixels in one cheap draw.
bool isAreaUnderGraph(const std::vector<ofVec3f>& points) {
    const std::size_t n = points.size();
    if (n < 4) return false;
    const ofVec3f& first = points.front();
    const ofVec3f& last = points.back();
    const float base = first.y;
    if (last.y != base || points[1].x != first.x || points[n - 2].x != last.x) return false;
    bool above = false, below = false;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const ofVec3f& p = points[i];
        if (p.z != first.z || (i > 1 && p.x < points[i - 1].x)) return false;
        above = above || p.y < base;
        below = below || p.y > base;
    }
    return !(above && below) && last.z == first.z;
}

void fillAreaUnderGraph(const std::vector<ofVec3f>& points) {
    const float base = points.front().y, z = points.front().z;
    std::vector<float> strip;
    strip.reserve((points.size() - 2) * 6);
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        strip.insert(strip.end(), {points[i].x, points[i].y, z, points[i].x, base, z});
    }
    ofGL::drawPositions(GL_TRIANGLE_STRIP, strip.data(), static_cast<int>(strip.size() / 3));
}

void fillPolygon(const std::vector<ofVec3f>& points) {
    if (isAreaUnderGraph(points)) {
        fillAreaUnderGraph(points);
        return;
    }
    GLUtesselator* tess = tessellator();
    if (!tess) {
        ofLogError("ofGraphics") << "ofEndShape(): no polygon tessellator";
        return;
    }
    Tessellation t;
    for (const ofVec3f& p : points) t.vertices.push_back({p.x, p.y, p.z});
    gluTessBeginPolygon(tess, &t);
    gluTessBeginContour(tess);
    for (std::size_t i = 0; i < points.size(); ++i) gluTessVertex(tess, t.vertices[i].data(), t.vertices[i].data());
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    if (t.error != 0) {
        ofLogError("ofGraphics") << "ofEndShape(): couldn't fill the polygon: "
                                 << reinterpret_cast<const char*>(gluErrorString(t.error));
        return;
    }
    ofGL::drawPositions(GL_TRIANGLES, t.triangles.data(), static_cast<int>(t.triangles.size() / 3));
}

}  // namespace

void ofBeginShape() {
    shapePoints.clear();
    shapeOpen = true;
}

void ofVertex(float x, float y, float z) { ofVertex(ofVec3f(x, y, z)); }

void ofVertex(const ofVec3f& v) {
    if (!shapeOpen) {
        ofLogWarning("ofGraphics") << "ofVertex(): no shape begun (call ofBeginShape first)";
        return;
    }
    shapePoints.push_back(v);
}

void ofEndShape(bool close) {
    if (!shapeOpen) {
        ofLogWarning("ofGraphics") << "ofEndShape(): no shape begun";
        return;
    }
    shapeOpen = false;
    if (!ofGL::hasContext() || shapePoints.empty()) return;
    std::vector<float> xyz;
    if (ofGetFill()) {
        // A filled outline is closed whatever `close` says.
        if (shapePoints.size() >= 3) fillPolygon(shapePoints);
        return;
    }
    xyz.reserve(shapePoints.size() * 3);
    for (const ofVec3f& p : shapePoints) xyz.insert(xyz.end(), {p.x, p.y, p.z});
    ofGL::drawPositions(close ? GL_LINE_LOOP : GL_LINE_STRIP, xyz.data(), static_cast<int>(shapePoints.size()));
}
