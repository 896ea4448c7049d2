// The flat shapes: "Disc" and "Wavy Disc" wind outwards in the x-z plane, "Plane" runs along z,
// "Staff" puts each slice on a ring of points.

#include <cmath>
#include <cstdint>

#include "ShapeFrame.h"
#include "SoundMesh.h"
#include "ofMath.h"

namespace {
const ofColor kWhite(255, 255, 255, 255);
const ofColor kGrey200(200, 200, 200, 255);
const ofColor kGrey150(150, 150, 150, 255);
const ofColor kGrey100(100, 100, 100, 255);
const ofColor kWavyLastEdge(0, 100, 179, 255);
const ofColor kWavyLastFloor(100, 100, 179, 255);

// Radius of band position k on the disc: band 0 sits about one slice width further out per turn, the
// others W apart beyond it, so the slices wind outwards as a flat spiral whose turns lie side by side.
// Worked in double precision and rounded once.
float discRadius(float spinSpeed, int64_t n, int64_t W, float progress, int k) {
    return static_cast<float>(static_cast<double>(spinSpeed) * static_cast<double>((n * W) / 2) *
                                  static_cast<double>(progress) * 2.0 + k);
}

// Spike of height h on the disc: h x "Spike Scale Factor" in single precision, the rest in double.
float discSpike(float spinRadius, float radToSpike, float height, float spikeScale) {
    const float scaled = height * spikeScale;
    return static_cast<float>(static_cast<double>(spinRadius) * static_cast<double>(radToSpike) *
                              static_cast<double>(scaled));
}

}  // namespace

void SoundMesh::addDiscVertex(int k, float height, int c) {
    const SliceTurn turn = sliceTurn(c);
    const float r = discRadius(spinSpeed, bandAnalyzer.getNumBands(), meshSpacingWidth, progress, k);
    const float s = discSpike(spinRadius, radToSpike, height, spikeScaleFactor);
    const float x = r * turn.sinA, z = r * turn.cosA;
    const float floorY = -static_cast<float>(thickness);
    // Both ends of a disc slice sit on their band's ray: the edge at the band vertex, the floor below it.
    addBandWithEnds(
        k, height, height, {x, s, z}, [&] { return SliceEnd{{x, floorY, z}, {x, s, z}, kGrey200, kGrey100}; },
        [&] { return SliceEnd{{x, floorY, z}, {x, s, z}, kGrey100, kGrey100}; });
}

void SoundMesh::addWavyDiscVertex(int k, float height, int c) {
    const SliceTurn turn = sliceTurn(c);
    const float r = discRadius(spinSpeed, bandAnalyzer.getNumBands(), meshSpacingWidth, progress, k);
    const float s = discSpike(spinRadius, radToSpike, height, spikeScaleFactor);
    // The floor and the edges bob up and down slice by slice; the band vertices do not.
    const float wave = static_cast<float>(10.0 * std::sin(0.1 * static_cast<double>(timeIndex)));
    const float x = r * turn.sinA, z = r * turn.cosA;
    const float floorY = wave - static_cast<float>(thickness);
    addBandWithEnds(
        k, height, height, {x, s, z},
        [&] { return SliceEnd{{x, floorY, z}, {x, s + wave, z}, kGrey200, kGrey150}; },
        [&] { return SliceEnd{{x, floorY, z}, {x, s + wave, z}, kWavyLastFloor, kWavyLastEdge}; });
}

void SoundMesh::addPlaneVertex(int k, float /*height*/, int c) {
    const int W = meshSpacingWidth;
    // The plane's spike is the raw band value: "Max Volume" does not scale it.
    const float s = maxSpikeSize * frameBandValue(k) * spikeScaleFactor;
    const float z = static_cast<float>(c);
    const float T = static_cast<float>(thickness);
    // The ends stand one band spacing beyond the outer bands, their edges on the plane y = 0.
    addBandWithEnds(
        k, s, s, {static_cast<float>(k), s, z},
        [&] {
            const float x = -static_cast<float>(W);
            return SliceEnd{{x, -T, z}, {x, 0, z}, kWhite, kWhite};
        },
        [&] {
            const float x = static_cast<float>(static_cast<int64_t>(bandAnalyzer.getNumBands()) * W);
            return SliceEnd{{x, -T, z}, {x, 0, z}, kWhite, kWhite};
        });
}

void SoundMesh::addStaffVertex(int k, float height, int c) {
    // Bands go round the circle by W / "Num FFT Bins" of a turn each; the slice angle plays no part.
    const float a = ofMap(static_cast<float>(k), 0, numFftBins, 0, 6.2831855f, false);
    const float R = spinRadius;
    addBandVertex(k, height, {R * std::sin(a), R * std::cos(a), static_cast<float>(c)});
}
