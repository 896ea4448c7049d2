// The ring shapes: each slice stands at the slice angle on a circle around the x axis, its bands side
// by side along x and pushed outwards by their heights. "Circular" is the plain tube; "Spiral" and
// "Spire" narrow it as the run goes on, "Spire" and "Spring" move it along x, "Curvy" swings it in time.

#include <cmath>
#include <cstdint>

#include "SoundMesh.h"
#include "ofTime.h"
#include "ofMath.h"

SoundMesh::Ring SoundMesh::ringAt(int c, float height) const {
    const float a = sliceAngle(c);
    const float R = spinRadius;
    const float outer = 2.0f * R + (height * spikeScaleFactor) * (R * radToSpike);
    const float floor = 2.0f * R - static_cast<float>(thickness);
    return Ring{std::sin(a), std::cos(a), outer, floor};
}

SoundMesh::SliceEnds SoundMesh::ringEnds(const Ring& ring, float xFirst, float xLast) {
    const ofColor white(255, 255, 255, 255);
    SliceEnds ends;
    ends.firstFloor = ring.at(xFirst, ring.floor);
    ends.firstEdge = ring.at(xFirst, ring.outer);
    ends.lastEdge = ring.at(xLast, ring.outer);
    ends.lastFloor = ring.at(xLast, ring.floor);
    ends.firstFloorColor = ends.firstEdgeColor = ends.lastEdgeColor = ends.lastFloorColor = white;
    return ends;
}

void SoundMesh::addCircularVertex(int k, float height, int c) {
    const Ring ring = ringAt(c, height);
    const int W = meshSpacingWidth;
    const float xLast = static_cast<float>(static_cast<int64_t>(bandAnalyzer.getNumBands()) * W);
    addBandWithEnds(k, height, height, ring.at(static_cast<float>(k), ring.outer),
                    ringEnds(ring, -static_cast<float>(W), xLast));
}

void SoundMesh::addSpiralVertex(int k, float height, int c) {
    // Both radii shrink to 0 at progress 7, then open again on the other side.
    Ring ring = ringAt(c, height);
    ring.outer = ring.outer - ofMap(progress, 0, 7, 0, ring.outer, false);
    ring.floor = ring.floor - ofMap(progress, 0, 7, 0, ring.floor, false);
    const int W = meshSpacingWidth;
    const float xLast = static_cast<float>(static_cast<int64_t>(bandAnalyzer.getNumBands()) * W);
    addBandWithEnds(k, height, height, ring.at(static_cast<float>(k), ring.outer),
                    ringEnds(ring, -static_cast<float>(W), xLast));
}

void SoundMesh::addSpireVertex(int k, float height, int c) {
    // Narrows to the axis at progress 5 while travelling along x by the slice width per unit of progress.
    Ring ring = ringAt(c, height);
    ring.outer = ring.outer - ofMap(progress, 0, 5, 0, ring.outer, false);
    ring.floor = ring.floor - ofMap(progress, 0, 5, 0, ring.floor, false);
    const int W = meshSpacingWidth;
    const float d = progress * static_cast<float>(static_cast<int64_t>(bandAnalyzer.getNumBands()) * W);
    const float xBand = d + static_cast<float>(k);
    addBandWithEnds(k, height, height, ring.at(xBand, ring.outer),
                    ringEnds(ring, d - static_cast<float>(W), xBand + static_cast<float>(W)));
}

void SoundMesh::addCurvyVertex(int k, float height, int c) {
    // The whole slice swings along x with the clock, read anew for every vertex.
    const Ring ring = ringAt(c, height);
    const float W = static_cast<float>(meshSpacingWidth.get());
    const float kf = static_cast<float>(k);
    auto swing = [] { return 500.0f * std::sin(ofGetElapsedTimef()); };
    SliceEnds ends;
    if (k == 0 && height != 0) {
        ends.firstFloor = ring.at(swing() - W, ring.floor);
        ends.firstEdge = ring.at(swing() - W, ring.outer);
    }
    const ofVec3f band = ring.at(swing() + kf, ring.outer);
    const int64_t lastK = (static_cast<int64_t>(bandAnalyzer.getNumBands()) - 1) * meshSpacingWidth;
    if (k == lastK && height != 0) {
        ends.lastEdge = ring.at(swing() + kf + W, ring.outer);
        ends.lastFloor = ring.at(swing() + kf + W, ring.floor);
    }
    ends.firstFloorColor = ends.firstEdgeColor = ends.lastEdgeColor = ends.lastFloorColor = ofColor(255, 255, 255, 255);
    addBandWithEnds(k, height, height, band, ends);
}

void SoundMesh::addSpringVertex(int k, float height, int c) {
    // Each unit of progress moves the ring (n + 1) x W + 1 along x, so the turns stand apart like coils.
    const Ring ring = ringAt(c, height);
    const int64_t n = bandAnalyzer.getNumBands();
    const int64_t W = meshSpacingWidth;
    const float advance = static_cast<float>((n + 1) * W + 1) * progress;
    const float lastX = static_cast<float>((n + 1) * W) * progress + static_cast<float>(k) + static_cast<float>(W);
    addBandWithEnds(k, height, height, ring.at(advance + static_cast<float>(k), ring.outer),
                    ringEnds(ring, advance - static_cast<float>(W), lastX));
}
