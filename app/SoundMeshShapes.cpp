// The nine shape builders and what they share: the slice angle, the appending of a vertex with its
// colour, and the frame of band vertices between two optional ends that every builder but "Staff" follows.
//
// The flat shapes: "Disc" and "Wavy Disc" wind outwards in the x-z plane, "Plane" runs along z, "Staff"
// puts each slice on a ring of points.
// The ring shapes: each slice stands at the slice angle on a circle around the x axis, its bands side by
// side along x and pushed outwards by their heights. "Circular" is the plain tube; "Spiral" and "Spire"
// narrow it as the run goes on, "Spire" and "Spring" move it along x, "Curvy" swings it in time.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "SoundMesh.h"
#include "ofMath.h"
#include "ofTime.h"

// ---- shared by every builder ----

SoundMesh::SliceTurn SoundMesh::sliceTurn(int c) {
    const int length = maxMeshLength;
    const float speed = spinSpeed;
    if (!turnCache.valid || c != turnCache.c || length != turnCache.length ||
        std::memcmp(&speed, &turnCache.speed, sizeof speed) != 0) {
        // A full run of the time index turns the slice about "Space btwn time pts" x "Spin Speed" times.
        const float angle = ofMap(static_cast<float>(c), 0, static_cast<float>(length), 0, OF_TWO_PI_F, false) * speed;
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

template <class FirstEnd, class LastEnd>
void SoundMesh::addBandWithEnds(int k, float height, float gate, const ofVec3f& band, FirstEnd firstEnd,
                                LastEnd lastEnd) {
    // The comparisons with 0 are exact: +0 and -0 both leave the end out.
    if (k == 0 && gate != 0) {
        const SliceEnd end = firstEnd();
        addBaseVertex(end.floor, end.floorColor);
        addBaseVertex(end.edge, end.edgeColor);
        currentSlice.firstBase = true;
    }
    addBandVertex(k, height, band);
    const int64_t lastK = (static_cast<int64_t>(bandAnalyzer.getNumBands()) - 1) * meshSpacingWidth;
    if (k == lastK && gate != 0) {
        const SliceEnd end = lastEnd();
        addBaseVertex(end.edge, end.edgeColor);
        addBaseVertex(end.floor, end.floorColor);
        currentSlice.lastBase = true;
    }
}

// ---- the flat shapes ----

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
    const float a = ofMap(static_cast<float>(k), 0, numFftBins, 0, OF_TWO_PI_F, false);
    const float R = spinRadius;
    addBandVertex(k, height, {R * std::sin(a), R * std::cos(a), static_cast<float>(c)});
}

// ---- the ring shapes ----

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
