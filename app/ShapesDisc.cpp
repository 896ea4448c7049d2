// The flat shapes: "Disc" and "Wavy Disc" wind outwards in the x-z plane, "Plane" runs along z,
// "Staff" puts each slice on a ring of points.

#include <cmath>
#include <cstdint>

#include "SoundMesh.h"
#include "ofMath.h"

namespace {
const ofColor kWhite(255, 255, 255, 255);
}

void SoundMesh::addDiscVertex(int k, float height, int c) {
    const float a = sliceAngle(c);
    const float sinA = std::sin(a), cosA = std::cos(a);
    const int64_t n = bandAnalyzer.getNumBands();
    const int64_t W = meshSpacingWidth;
    // Band 0 sits at about one slice width per turn out from the centre, the others W apart beyond it:
    // the slices wind outwards as a flat spiral whose turns lie side by side.
    const float r = static_cast<float>(static_cast<double>(spinSpeed) * static_cast<double>((n * W) / 2) *
                                           static_cast<double>(progress) * 2.0 + k);
    const float heightScaled = height * spikeScaleFactor;
    const float s = static_cast<float>(static_cast<double>(spinRadius) * static_cast<double>(radToSpike) *
                                       static_cast<double>(heightScaled));
    const float x = r * sinA, z = r * cosA;
    const float floorY = -static_cast<float>(thickness);

    SliceEnds ends;
    ends.firstFloor = ends.lastFloor = {x, floorY, z};
    ends.firstEdge = ends.lastEdge = {x, s, z};
    ends.firstFloorColor = ofColor(200, 200, 200, 255);
    ends.firstEdgeColor = ofColor(100, 100, 100, 255);
    ends.lastEdgeColor = ofColor(100, 100, 100, 255);
    ends.lastFloorColor = ofColor(100, 100, 100, 255);
    addBandWithEnds(k, height, height, {x, s, z}, ends);
}

void SoundMesh::addWavyDiscVertex(int k, float height, int c) {
    const float a = sliceAngle(c);
    const float sinA = std::sin(a), cosA = std::cos(a);
    const int64_t n = bandAnalyzer.getNumBands();
    const int64_t W = meshSpacingWidth;
    const float r = static_cast<float>(static_cast<double>(spinSpeed) * static_cast<double>((n * W) / 2) *
                                           static_cast<double>(progress) * 2.0 + k);
    const float heightScaled = height * spikeScaleFactor;
    const float s = static_cast<float>(static_cast<double>(spinRadius) * static_cast<double>(radToSpike) *
                                       static_cast<double>(heightScaled));
    // The floor and edges bob up and down slice by slice; the band vertices do not.
    const float wave = static_cast<float>(10.0 * std::sin(0.1 * static_cast<double>(timeIndex)));
    const float x = r * sinA, z = r * cosA;
    const float floorY = wave - static_cast<float>(thickness);

    SliceEnds ends;
    ends.firstFloor = ends.lastFloor = {x, floorY, z};
    ends.firstEdge = ends.lastEdge = {x, s + wave, z};
    ends.firstFloorColor = ofColor(200, 200, 200, 255);
    ends.firstEdgeColor = ofColor(150, 150, 150, 255);
    ends.lastEdgeColor = ofColor(0, 100, 179, 255);
    ends.lastFloorColor = ofColor(100, 100, 179, 255);
    addBandWithEnds(k, height, height, {x, s, z}, ends);
}

void SoundMesh::addPlaneVertex(int k, float /*height*/, int c) {
    const int W = meshSpacingWidth;
    const int band = W != 0 ? k / W : 0;
    const float v = band >= 0 && static_cast<size_t>(band) < frameBands.size() ? frameBands[band] : 0.0f;
    // The plane's spike is the raw band value: "Max Volume" does not scale it.
    const float s = maxSpikeSize * v * spikeScaleFactor;
    const float z = static_cast<float>(c);
    const float T = static_cast<float>(thickness);
    const float endX = static_cast<float>(static_cast<int64_t>(bandAnalyzer.getNumBands()) * W);

    SliceEnds ends;
    ends.firstFloor = {-static_cast<float>(W), -T, z};
    ends.firstEdge = {-static_cast<float>(W), 0, z};
    ends.lastEdge = {endX, 0, z};
    ends.lastFloor = {endX, -T, z};
    ends.firstFloorColor = ends.firstEdgeColor = ends.lastEdgeColor = ends.lastFloorColor = kWhite;
    addBandWithEnds(k, s, s, {static_cast<float>(k), s, z}, ends);
}

void SoundMesh::addStaffVertex(int k, float height, int c) {
    // Bands go round the circle by W / "Num FFT Bins" of a turn each; the slice angle plays no part.
    const float a = ofMap(static_cast<float>(k), 0, numFftBins, 0, 6.2831855f, false);
    const float R = spinRadius;
    addBandVertex(k, height, {R * std::sin(a), R * std::cos(a), static_cast<float>(c)});
}
