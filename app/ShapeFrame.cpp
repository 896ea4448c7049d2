// What every shape builder shares: the slice angle and the appending of a vertex with its colour.

#include <cmath>
#include <cstring>

#include "SoundMesh.h"
#include "ofMath.h"

SoundMesh::SliceTurn SoundMesh::sliceTurn(int c) {
    const int length = maxMeshLength;
    const float speed = spinSpeed;
    if (!turnCache.valid || c != turnCache.c || length != turnCache.length ||
        std::memcmp(&speed, &turnCache.speed, sizeof speed) != 0) {
        // A full run of the time index turns the slice about "Space btwn time pts" x "Spin Speed" times.
        const float angle = ofMap(static_cast<float>(c), 0, static_cast<float>(length), 0, 6.2831855f, false) * speed;
        turnCache = TurnCache{true, c, length, speed, SliceTurn{std::sin(angle), std::cos(angle)}};
    }
    return turnCache.turn;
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
