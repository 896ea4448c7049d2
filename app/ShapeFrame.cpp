// What every shape builder shares: the slice angle and the order in which a band's vertices are appended.

#include <cstdint>

#include "SoundMesh.h"
#include "ofMath.h"

float SoundMesh::sliceAngle(int c) const {
    // A full run of the time index turns the slice about "Space btwn time pts" x "Spin Speed" times.
    return ofMap(static_cast<float>(c), 0, maxMeshLength, 0, 6.2831855f, false) * spinSpeed;
}

void SoundMesh::addBaseVertex(const ofVec3f& position, const ofColor& color) {
    mesh.addVertex(position);
    mesh.addColor(ofFloatColor(color));
}

void SoundMesh::addBandVertex(int k, float height, const ofVec3f& position) {
    mesh.addVertex(position);
    ++currentSlice.bands;
    addVertexColor(k, height);
}

void SoundMesh::addBandWithEnds(int k, float height, float gate, const ofVec3f& band, const SliceEnds& ends) {
    // An end whose height is exactly 0 (either sign) gets no base vertices.
    if (k == 0 && gate != 0) {
        addBaseVertex(ends.firstFloor, ends.firstFloorColor);
        addBaseVertex(ends.firstEdge, ends.firstEdgeColor);
        currentSlice.firstBase = true;
    }
    addBandVertex(k, height, band);
    const int64_t lastK = (static_cast<int64_t>(bandAnalyzer.getNumBands()) - 1) * meshSpacingWidth;
    if (k == lastK && gate != 0) {
        addBaseVertex(ends.lastEdge, ends.lastEdgeColor);
        addBaseVertex(ends.lastFloor, ends.lastFloorColor);
        currentSlice.lastBase = true;
    }
}
