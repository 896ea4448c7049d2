// ofBeginShape / ofVertex / ofEndShape: polygons given point by point. Filled polygons that are monotone
// in x are drawn as one strip; the others go through GLU's tessellator, so concave and self-crossing
// outlines fill correctly (odd winding rule).

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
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

// Polygons that every vertical line meets in at most one interval (x-monotone: the area under a graph,
// bars, convex shapes) need no tessellator. Their outline is two chains from the leftmost to the rightmost
// point, each with x never falling; the polygon is the strip of intervals between them, drawn at once.
using Chain = std::vector<ofVec3f>;

// Where a chain meets the vertical line at x (within the chain's x range, at x no smaller than the last
// asked): its y, or where it runs along the line, its first and its last y. `from` carries the walk on.
struct Crossing {
    float first, last;
};
Crossing crossingAt(const Chain& chain, float x, std::size_t& from) {
    while (chain[from].x < x) ++from;
    if (chain[from].x == x) {
        std::size_t to = from;
        while (to + 1 < chain.size() && chain[to + 1].x == x) ++to;
        return {chain[from].y, chain[to].y};
    }
    const ofVec3f& a = chain[from - 1];
    const ofVec3f& b = chain[from];
    const float y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    return {y, y};
}

// The points from index `a` to index `b`, walking forwards or backwards round the outline; false when x
// falls on the way.
bool walkChain(const std::vector<ofVec3f>& points, std::size_t a, std::size_t b, bool forwards, Chain& chain) {
    const std::size_t n = points.size();
    chain.clear();
    for (std::size_t i = a;; i = forwards ? (i + 1) % n : (i + n - 1) % n) {
        if (!chain.empty() && points[i].x < chain.back().x) return false;
        chain.push_back(points[i]);
        if (i == b) return true;
    }
}

// The two chains of an x-monotone outline in one plane z. Outlines with more than two points at the
// leftmost or the rightmost x are left to the tessellator.
bool splitIntoChains(const std::vector<ofVec3f>& points, Chain& forward, Chain& backward) {
    std::vector<std::size_t> leftmost, rightmost;
    float minX = points[0].x, maxX = points[0].x;
    for (const ofVec3f& p : points) {
        if (p.z != points[0].z) return false;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    if (!(minX < maxX)) return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].x == minX) leftmost.push_back(i);
        if (points[i].x == maxX) rightmost.push_back(i);
    }
    if (leftmost.size() > 2 || rightmost.size() > 2) return false;
    for (std::size_t a : leftmost) {
        for (std::size_t b : rightmost) {
            if (walkChain(points, a, b, true, forward) && walkChain(points, a, b, false, backward)) return true;
        }
    }
    return false;
}

// Fills the outline as the strip between its chains, one pair of points at every x where a chain has a
// point. False, with nothing drawn, when it isn't x-monotone or its chains cross.
bool fillMonotone(const std::vector<ofVec3f>& points) {
    Chain forward, backward;
    if (!splitIntoChains(points, forward, backward)) return false;
    std::vector<float> xs;
    xs.reserve(points.size());
    for (const ofVec3f& p : points) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    const float z = points[0].z;
    std::vector<float> strip;  // per column: the forward chain's point, then the backward chain's
    strip.reserve(xs.size() * 12);
    int side = 0;  // which chain lies above, once known
    auto column = [&](float x, float yForward, float yBackward) {
        const int s = yForward < yBackward ? -1 : (yForward > yBackward ? 1 : 0);
        if (s != 0 && side != 0 && s != side) return false;
        if (s != 0) side = s;
        strip.insert(strip.end(), {x, yForward, z, x, yBackward, z});
        return true;
    };
    std::size_t atForward = 0, atBackward = 0;
    for (float x : xs) {
        const Crossing f = crossingAt(forward, x, atForward);
        const Crossing b = crossingAt(backward, x, atBackward);
        if (!column(x, f.first, b.first)) return false;
        if ((f.last != f.first || b.last != b.first) && !column(x, f.last, b.last)) return false;
    }
    // Where the two chains share a point its two strip points coincide: the triangles there have no area.
    ofGL::drawPositions(GL_TRIANGLE_STRIP, strip.data(), static_cast<int>(strip.size() / 3), ofGetStyle().color);
    return true;
}

void fillPolygon(const std::vector<ofVec3f>& points) {
    if (fillMonotone(points)) return;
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
    ofGL::drawPositions(GL_TRIANGLES, t.triangles.data(), static_cast<int>(t.triangles.size() / 3), ofGetStyle().color);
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
    ofGL::drawPositions(close ? GL_LINE_LOOP : GL_LINE_STRIP, xyz.data(), static_cast<int>(shapePoints.size()), ofGetStyle().color);
}
