// The ring shapes: each slice stands at the slice angle on a circle around the x axis, its bands side
// by side along x and pushed outwards by their heights. "Circular" is the plain tube; "Spiral" and
// "Spire" narrow it as the run goes on, "Spire" and "Spring" move it along x, "Curvy" swings it in time.

#include <cmath>
#include <cstdint>

#include "ShapeFrame.h"
#include "SoundMesh.h"
#include "ofMath.h"
#include "ofTime.h"

namespace {
const ofColor kWhite(255, 255, 255, 255);
}

SoundMesh::Ring SoundMesh::ringAt(int c, float height) {
    const SliceTurn turn = sliceTurn(c);
    const float R = spinRadius;
    // The tube has radius about 2 x "Spin Radius"; spikes push the band surface out, the inner wall
    // lies "Thickness" inside.
    const float outer = 2.0f * R + (height * spikeScaleFactor) * (R * radToSpike);
    const float floor = 2.0f * R - static_cast<float>(thickness);
    return Ring{turn.sinA, turn.cosA, outer, floor};
}

SoundMesh::SliceEnd SoundMesh::ringEnd(const Ring& ring, float x) {
    return SliceEnd{ring.at(x, ring.floor), ring.at(x, ring.outer), kWhite, kWhite};
}

void SoundMesh::addCircularVertex(int k, float height, int c) {
    const Ring ring = ringAt(c, height);
    const int W = meshSpacingWidth;
    addBandWithEnds(
        k, height, height, ring.at(static_cast<float>(k), ring.outer),
        [&] { return ringEnd(ring, -static_cast<float>(W)); },
        [&] { return ringEnd(ring, static_cast<float>(static_cast<int64_t>(bandAnalyzer.getNumBands()) * W)); });
}

void SoundMesh::addSpiralVertex(int k, float height, int c) {
    // Both radii shrink to 0 at progress 7, then open again on the other side.
    Ring ring = ringAt(c, height);
    ring.outer = ring.outer - ofMap(progress, 0, 7, 0, ring.outer, false);
    ring.floor = ring.floor - ofMap(progress, 0, 7, 0, ring.floor, false);
    const int W = meshSpacingWidth;
    addBandWithEnds(
        k, height, height, ring.at(static_cast<float>(k), ring.outer),
        [&] { return ringEnd(ring, -static_cast<float>(W)); },
        [&] { return ringEnd(ring, static_cast<float>(static_cast<int64_t>(bandAnalyzer.getNumBands()) * W)); });
}

void SoundMesh::addSpireVertex(int k, float height, int c) {
    // Narrows to the axis at progress 5 while travelling along x by the slice width per unit of progress.
    Ring ring = ringAt(c, height);
    ring.outer = ring.outer - ofMap(progress, 0, 5, 0, ring.outer, false);
    ring.floor = ring.floor - ofMap(progress, 0, 5, 0, ring.floor, false);
    const float W = static_cast<float>(meshSpacingWidth.get());
    const float d = progress * static_cast<float>(static_cast<int64_t>(bandAnalyzer.getNumBands()) * meshSpacingWidth);
    const float xBand = d + static_cast<float>(k);
    addBandWithEnds(
        k, height, height, ring.at(xBand, ring.outer), [&] { return ringEnd(ring, d - W); },
        [&] { return ringEnd(ring, xBand + W); });
}

void SoundMesh::addCurvyVertex(int k, float height, int c) {
    // The whole slice swings along x with the clock, read anew for every vertex appended.
    const Ring ring = ringAt(c, height);
    const float W = static_cast<float>(meshSpacingWidth.get());
    const float kf = static_cast<float>(k);
    auto swing = [] { return 500.0f * std::sin(ofGetElapsedTimef()); };
    addBandWithEnds(
        k, height, height, ring.at(swing() + kf, ring.outer),
        [&] {
            SliceEnd end{};
            end.floor = ring.at(swing() - W, ring.floor);
            end.edge = ring.at(swing() - W, ring.outer);
            end.floorColor = end.edgeColor = kWhite;
            return end;
        },
        [&] {
            SliceEnd end{};
            end.edge = ring.at(swing() + kf + W, ring.outer);
            end.floor = ring.at(swing() + kf + W, ring.floor);
            end.floorColor = end.edgeColor = kWhite;
            return end;
        });
}

void SoundMesh::addSpringVertex(int k, float height, int c) {
    // Each unit of progress moves the ring (n + 1) x W + 1 along x, so the turns stand apart like coils;
    // the last band's ends trail it by W - progress.
    const Ring ring = ringAt(c, height);
    const int64_t n = bandAnalyzer.getNumBands();
    const int64_t W = meshSpacingWidth;
    const float advance = static_cast<float>((n + 1) * W + 1) * progress;
    addBandWithEnds(
        k, height, height, ring.at(advance + static_cast<float>(k), ring.outer),
        [&] { return ringEnd(ring, advance - static_cast<float>(W)); },
        [&] {
            return ringEnd(ring, static_cast<float>((n + 1) * W) * progress + static_cast<float>(k) +
                                     static_cast<float>(W));
        });
}
