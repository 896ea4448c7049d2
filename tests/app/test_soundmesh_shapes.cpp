// The nine shape builders: every vertex of a slice against positions worked out here in double precision
// from the band levels, and the special positions each shape is known for.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "soundmesh_rig.h"

using soundmesh_test::expectNear;
using soundmesh_test::kBins;
using soundmesh_test::meshIsConsistent;
using soundmesh_test::MeshRig;
using soundmesh_test::rampSpectrum;

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Vec {
    double x, y, z;
};

// Everything a slice's geometry depends on, read from the SoundMesh after the slice grew.
struct Inputs {
    int n, W, T, M, L, B, MV, t, c;
    double R, V, S, Q, p, e;
    std::vector<double> heights;  // per band, as the growth step scales them
    std::vector<double> levels;   // raw band values
};

Inputs inputsOf(const SoundMesh& sm, int grownAt, double elapsed) {
    Inputs in{};
    in.n = inside(sm).bandAnalyzer.getNumBands();
    in.W = sm.meshSpacingWidth;
    in.T = sm.thickness;
    in.M = sm.maxSpikeSize;
    in.L = sm.maxMeshLength;
    in.B = sm.numFftBins;
    in.MV = sm.maxVolume;
    in.t = grownAt;
    in.c = sm.timePointSpacing * (grownAt - 1);
    in.R = sm.spinRadius;
    in.V = sm.spinSpeed;
    in.S = sm.spikeScaleFactor;
    in.Q = sm.radToSpike;
    in.p = static_cast<double>(in.c) / in.L;
    in.e = elapsed;
    for (float v : inside(sm).bandAnalyzer.getBands()) {
        in.levels.push_back(v);
        in.heights.push_back(static_cast<double>(v) / in.MV * in.M);
    }
    return in;
}

// The slice as it should be: first band's floor and edge, the bands, last band's edge and floor (the
// staff: the bands only). All heights are taken to be non-zero.
std::vector<Vec> expectedSlice(int shape, const Inputs& in) {
    std::vector<Vec> out;
    const int n = in.n, W = in.W, last = (n - 1) * W;
    const double a = static_cast<double>(in.c) / in.L * kTwoPi * in.V;
    const double sa = std::sin(a), ca = std::cos(a);
    auto height = [&](int k) { return in.heights[static_cast<size_t>(k / W)]; };

    if (shape == SHAPE_DISC || shape == SHAPE_WAVY_DISC) {
        const double wave = shape == SHAPE_WAVY_DISC ? 10.0 * std::sin(0.1 * in.t) : 0.0;
        auto r = [&](int k) { return in.V * ((n * W) / 2) * in.p * 2 + k; };
        auto s = [&](int k) { return in.R * in.Q * height(k) * in.S; };
        out.push_back({r(0) * sa, wave - in.T, r(0) * ca});
        out.push_back({r(0) * sa, s(0) + wave, r(0) * ca});
        for (int k = 0; k < n * W; k += W) out.push_back({r(k) * sa, s(k), r(k) * ca});
        out.push_back({r(last) * sa, s(last) + wave, r(last) * ca});
        out.push_back({r(last) * sa, wave - in.T, r(last) * ca});
        return out;
    }
    if (shape == SHAPE_PLANE) {
        auto s = [&](int k) { return in.M * in.levels[static_cast<size_t>(k / W)] * in.S; };
        out.push_back({-1.0 * W, -1.0 * in.T, 1.0 * in.c});
        out.push_back({-1.0 * W, 0, 1.0 * in.c});
        for (int k = 0; k < n * W; k += W) out.push_back({1.0 * k, s(k), 1.0 * in.c});
        out.push_back({1.0 * n * W, 0, 1.0 * in.c});
        out.push_back({1.0 * n * W, -1.0 * in.T, 1.0 * in.c});
        return out;
    }
    if (shape == SHAPE_STAFF) {
        for (int k = 0; k < n * W; k += W) {
            const double b = static_cast<double>(k) / in.B * kTwoPi;
            out.push_back({in.R * std::sin(b), in.R * std::cos(b), 1.0 * in.c});
        }
        return out;
    }

    // Ring shapes: outer radius per band, the inner wall, an x per vertex kind.
    double shrink = 1.0;
    if (shape == SHAPE_SPIRAL) shrink = 1.0 - in.p / 7.0;
    if (shape == SHAPE_SPIRE) shrink = 1.0 - in.p / 5.0;
    auto outer = [&](int k) { return (2 * in.R + height(k) * in.S * in.R * in.Q) * shrink; };
    const double inner = (2 * in.R - in.T) * shrink;
    double xFirst = -W, shift = 0, xLast = 1.0 * n * W;
    if (shape == SHAPE_SPIRE) {
        shift = in.p * n * W;
        xFirst = shift - W;
        xLast = shift + last + W;
    } else if (shape == SHAPE_CURVY) {
        shift = 500 * std::sin(in.e);
        xFirst = shift - W;
        xLast = shift + last + W;
    } else if (shape == SHAPE_SPRING) {
        shift = ((n + 1) * W + 1) * in.p;
        xFirst = shift - W;
        xLast = (n + 1) * W * in.p + last + W;
    }
    out.push_back({xFirst, inner * sa, inner * ca});
    out.push_back({xFirst, outer(0) * sa, outer(0) * ca});
    for (int k = 0; k < n * W; k += W) out.push_back({shift + k, outer(k) * sa, outer(k) * ca});
    out.push_back({xLast, outer(last) * sa, outer(last) * ca});
    out.push_back({xLast, inner * sa, inner * ca});
    return out;
}

// A rig with every shape parameter away from its default, so that each one shows in the positions.
void useTestParameters(SoundMesh& sm) {
    sm.spinSpeed = 1.5f;
    sm.spinRadius = 650.0f;
    sm.radToSpike = 0.01f;
    sm.thickness = 25;
    sm.meshSpacingWidth = 18;
    sm.spikeScaleFactor = 1.2f;
    sm.timePointSpacing = 12;
    sm.maxMeshLength = 9000;
    sm.maxVolume = 90;
    sm.maxSpikeSize = 35;
}

// Grows one slice of `shape` at time index t over the ramp spectrum, from an empty mesh.
void growAt(MeshRig& rig, int shape, int t, std::vector<float> bins = rampSpectrum()) {
    rig.sm.reset();
    rig.sm.selectType = shape;
    inside(rig.sm).timeIndex = t;
    rig.growFromSpectrum(std::move(bins));
}

std::vector<ofVec3f> sliceVertices(const ofMesh& mesh) { return mesh.getVertices(); }

}  // namespace

TEST(SoundMeshShapes, EveryVertexOfASliceForEveryShape) {
    struct Case {
        int shape;
        const char* name;
        ofColor firstFloor, firstEdge, lastEdge, lastFloor;
    };
    const ofColor white(255, 255, 255, 255);
    const Case cases[] = {
        {SHAPE_DISC, "Disc", ofColor(200, 200, 200), ofColor(100, 100, 100), ofColor(100, 100, 100),
         ofColor(100, 100, 100)},
        {SHAPE_WAVY_DISC, "Wavy Disc", ofColor(200, 200, 200), ofColor(150, 150, 150), ofColor(0, 100, 179),
         ofColor(100, 100, 179)},
        {SHAPE_PLANE, "Plane", white, white, white, white},
        {SHAPE_CIRCULAR, "Circular", white, white, white, white},
        {SHAPE_SPIRAL, "Spiral", white, white, white, white},
        {SHAPE_CURVY, "Curvy", white, white, white, white},
        {SHAPE_SPIRE, "Spire", white, white, white, white},
        {SHAPE_SPRING, "Spring", white, white, white, white},
        {SHAPE_STAFF, "Staff", white, white, white, white},
    };
    MeshRig rig;
    useTestParameters(rig.sm);
    ofTimeControl::setElapsedTime(1.25);
    const int t = 777;
    for (const Case& c : cases) {
        growAt(rig, c.shape, t);
        const Inputs in = inputsOf(rig.sm, t, 1.25);
        const std::vector<Vec> want = expectedSlice(c.shape, in);
        const std::vector<ofVec3f> got = sliceVertices(inside(rig.sm).mesh);
        ASSERT_EQ(got.size(), want.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) expectNear(got[i], want[i].x, want[i].y, want[i].z, c.name, i);
        EXPECT_NEAR(inside(rig.sm).progress, in.p, 1e-6) << c.name;
        ASSERT_EQ(inside(rig.sm).mesh.getNumColors(), got.size()) << c.name;
        if (c.shape == SHAPE_STAFF) continue;
        const size_t end = got.size();
        EXPECT_EQ(ofColor(inside(rig.sm).mesh.getColor(0)), c.firstFloor) << c.name;
        EXPECT_EQ(ofColor(inside(rig.sm).mesh.getColor(1)), c.firstEdge) << c.name;
        EXPECT_EQ(ofColor(inside(rig.sm).mesh.getColor(end - 2)), c.lastEdge) << c.name;
        EXPECT_EQ(ofColor(inside(rig.sm).mesh.getColor(end - 1)), c.lastFloor) << c.name;
    }
}

// Settings where a slip would show: an odd disc, whose radius takes (n x W) / 2 as a whole number (33 x 7 / 2
// is 115, not 115.5), and a staff whose "Num FFT Bins" is not the band count, whose angles go by k against
// "Num FFT Bins" (band 1 at 2 / 50 of a turn, not 2 / 32 nor 1 / 50).
TEST(SoundMeshShapes, OddDiscAndAStaffWhoseBinCountIsNotTheBandCount) {
    struct Case {
        const char* what;
        int shape, bands, numFftBins, width;
        size_t vertex;  // one vertex worked out by hand below
        double x, y, z;
    };
    const int t = 4000;                                 // c = 10 x 3999 = 39990, p = 3.999 of the default 10000
    const double discRadius = 1.0 * 115 * 3.999 * 2;    // band 0 of the odd disc
    const double discAngle = 39990.0 / 10000 * kTwoPi;  // "Spin Speed" 1
    const double staffAngle = kTwoPi * 2 / 50;          // band 1 of the staff: k = 2
    const Case cases[] = {
        {"disc, 33 bands of width 7", SHAPE_DISC, 33, 33, 7, 2, discRadius * std::sin(discAngle), 0,
         discRadius * std::cos(discAngle)},
        {"staff, 32 bands, 50 bins, width 2", SHAPE_STAFF, 32, 50, 2, 1, 700 * std::sin(staffAngle),
         700 * std::cos(staffAngle), 39990},
    };
    for (const Case& c : cases) {
        MeshRig rig;
        rig.sm.meshSpacingWidth = c.width;
        rig.sm.numFftBins = c.numFftBins;
        inside(rig.sm).bandAnalyzer.setNumBands(c.bands);
        growAt(rig, c.shape, t);
        const Inputs in = inputsOf(rig.sm, t, 0);
        ASSERT_EQ(in.n, c.bands) << c.what;
        const std::vector<Vec> want = expectedSlice(c.shape, in);
        const std::vector<ofVec3f> got = sliceVertices(inside(rig.sm).mesh);
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) expectNear(got[i], want[i].x, want[i].y, want[i].z, c.what, i);
        const ofVec3f v = got[c.vertex];
        EXPECT_NEAR(v.x, c.x, 0.05) << c.what;
        if (c.shape == SHAPE_STAFF) {
            EXPECT_NEAR(v.y, c.y, 0.05) << c.what;  // the disc's y is its spike
        }
        EXPECT_NEAR(v.z, c.z, 0.05) << c.what;
    }
}

TEST(SoundMeshShapes, DefaultDiscStartsWithItsFloorThenAnEdgeOnTheFirstBand) {
    MeshRig rig;
    growAt(rig, SHAPE_DISC, 0);  // the first slice after a reset: c = -10, progress -0.001
    const ofMesh& mesh = inside(rig.sm).mesh;
    ASSERT_EQ(mesh.getNumVertices(), 36u);
    const double a = -10.0 / 10000 * kTwoPi;
    const double r = 1.0 * ((32 * 20) / 2) * (-0.001) * 2;  // band 0, slightly inside the centre
    expectNear(mesh.getVertex(0), r * std::sin(a), -30, r * std::cos(a), "floor", 0);
    EXPECT_EQ(mesh.getVertex(1), mesh.getVertex(2));
    EXPECT_EQ(ofColor(mesh.getColor(0)), ofColor(200, 200, 200));
    EXPECT_EQ(ofColor(mesh.getColor(1)), ofColor(100, 100, 100));
}

TEST(SoundMeshShapes, SpiralAndSpireCloseOnTheAxis) {
    struct Case {
        int shape;
        int t;  // progress c / L = 7 for the spiral, 5 for the spire (spacing 10, length 10000)
    };
    const Case cases[] = {{SHAPE_SPIRAL, 7001}, {SHAPE_SPIRE, 5001}};
    MeshRig rig;
    for (const Case& c : cases) {
        growAt(rig, c.shape, c.t);
        const ofMesh& mesh = inside(rig.sm).mesh;
        ASSERT_EQ(mesh.getNumVertices(), 36u);
        for (size_t i = 0; i < mesh.getNumVertices(); ++i) {
            EXPECT_NEAR(mesh.getVertex(i).y, 0.0, 1e-3) << c.shape << " vertex " << i;
            EXPECT_NEAR(mesh.getVertex(i).z, 0.0, 1e-3) << c.shape << " vertex " << i;
        }
    }
    // The spire's slices have travelled 5 x 32 x 20 along x by then.
    EXPECT_NEAR(inside(rig.sm).mesh.getVertex(2).x, 5.0 * 32 * 20, 1e-2);
}

TEST(SoundMeshShapes, SpringAtProgressZeroIsTheCircularRing) {
    MeshRig rig;
    useTestParameters(rig.sm);
    growAt(rig, SHAPE_CIRCULAR, 1);  // c = 0
    const std::vector<ofVec3f> circular = sliceVertices(inside(rig.sm).mesh);
    growAt(rig, SHAPE_SPRING, 1);
    EXPECT_EQ(sliceVertices(inside(rig.sm).mesh), circular);

    // Elsewhere the last band's ends lie W - p beyond the last band, the first band's W before band 0.
    growAt(rig, SHAPE_SPRING, 4000);
    const ofMesh& mesh = inside(rig.sm).mesh;
    const double p = 12.0 * 3999 / 9000;
    EXPECT_NEAR(mesh.getVertex(2).x - mesh.getVertex(0).x, 18.0, 1e-3);
    EXPECT_NEAR(mesh.getVertex(34).x - mesh.getVertex(33).x, 18.0 - p, 1e-3);
}

TEST(SoundMeshShapes, StaffPutsEachSliceOnARingOfPoints) {
    MeshRig rig;
    rig.sm.spinRadius = 500.0f;
    growAt(rig, SHAPE_STAFF, 3);
    const ofMesh& mesh = inside(rig.sm).mesh;
    ASSERT_EQ(mesh.getNumVertices(), 32u);
    for (size_t i = 0; i < 32; ++i) {
        const ofVec3f v = mesh.getVertex(i);
        EXPECT_NEAR(std::hypot(v.x, v.y), 500.0, 1e-3) << i;
        EXPECT_EQ(v.z, 20.0f) << i;  // c = 10 x (3 - 1)
    }
    // Band b at b x 20 / 32 of a turn: band 1 five eighths of the way round.
    expectNear(mesh.getVertex(1), 500 * std::sin(kTwoPi * 20 / 32), 500 * std::cos(kTwoPi * 20 / 32), 20, "band 1", 1);

    // With "Mesh Spacing Width" equal to "Num FFT Bins" every band lands on the same point.
    rig.sm.meshSpacingWidth = 32;
    growAt(rig, SHAPE_STAFF, 3);
    for (size_t i = 1; i < 32; ++i) expectNear(mesh.getVertex(i), 0, 500, 20, "whole turns", i, 1e-4);
}

TEST(SoundMeshShapes, PlaneSpikesIgnoreMaxVolume) {
    MeshRig rig;
    rig.sm.maxVolume = 80;
    growAt(rig, SHAPE_PLANE, 5);
    const std::vector<ofVec3f> at80 = sliceVertices(inside(rig.sm).mesh);
    rig.sm.maxVolume = 300;
    growAt(rig, SHAPE_PLANE, 5);
    EXPECT_EQ(sliceVertices(inside(rig.sm).mesh), at80);

    // "Spike Scale Factor" 0 lays every band on y = 0 and leaves out the base vertices.
    rig.sm.spikeScaleFactor = 0.0f;
    growAt(rig, SHAPE_PLANE, 5);
    ASSERT_EQ(inside(rig.sm).mesh.getNumVertices(), 32u);
    for (const ofVec3f& v : sliceVertices(inside(rig.sm).mesh)) EXPECT_EQ(v.y, 0.0f);
}

TEST(SoundMeshShapes, WavyDiscAtTimeZeroSitsWhereTheDiscDoes) {
    MeshRig rig;
    growAt(rig, SHAPE_DISC, 0);
    const std::vector<ofVec3f> disc = sliceVertices(inside(rig.sm).mesh);
    growAt(rig, SHAPE_WAVY_DISC, 0);
    EXPECT_EQ(sliceVertices(inside(rig.sm).mesh), disc);
    EXPECT_EQ(ofColor(inside(rig.sm).mesh.getColor(34)), ofColor(0, 100, 179));
}

TEST(SoundMeshShapes, ZeroSpinSpeedStacksEverySliceOnTheSamePoints) {
    MeshRig rig;
    rig.sm.spinSpeed = 0.0f;
    growAt(rig, SHAPE_DISC, 100);
    const std::vector<ofVec3f> first = sliceVertices(inside(rig.sm).mesh);
    growAt(rig, SHAPE_DISC, 4321);
    EXPECT_EQ(sliceVertices(inside(rig.sm).mesh), first);
    EXPECT_EQ(first[2].x, 0.0f);
    EXPECT_EQ(first[3].z, 20.0f);  // (0, s, k)
}

TEST(SoundMeshShapes, AnEndWithHeightZeroGetsNoBaseVertices) {
    // Bins 0..35 feed band 0 only (band 1 starts at bin 35); bins 1111..1147 feed band 31 only from 1112.
    auto withSilent = [](bool firstSilent, bool lastSilent) {
        std::vector<float> bins = rampSpectrum();
        if (firstSilent) std::fill(bins.begin(), bins.begin() + 36, 0.0f);
        if (lastSilent) std::fill(bins.begin() + 1111, bins.begin() + 1200, 0.0f);
        return bins;
    };
    struct Case {
        bool first, last;
        int shape;
        size_t perSlice;
    };
    const Case cases[] = {
        {true, false, SHAPE_DISC, 34},     {false, true, SHAPE_DISC, 34},     {true, true, SHAPE_DISC, 32},
        {true, false, SHAPE_CIRCULAR, 34}, {false, true, SHAPE_SPRING, 34},   {true, true, SHAPE_PLANE, 32},
        {false, false, SHAPE_CURVY, 36},   {true, false, SHAPE_WAVY_DISC, 34},
    };
    MeshRig rig;
    for (const Case& c : cases) {
        rig.sm.reset();
        rig.sm.selectType = c.shape;
        for (int s = 0; s < 3; ++s) rig.growFromSpectrum(withSilent(c.first, c.last));
        EXPECT_EQ(rig.vertices(), 3 * c.perSlice) << c.shape << " " << c.first << c.last;
        EXPECT_TRUE(meshIsConsistent(inside(rig.sm).mesh)) << c.shape;
        EXPECT_GT(inside(rig.sm).mesh.getNumIndices(), 0u) << c.shape;
    }
    // A silent first band: the slice begins with its band vertex, at height 0.
    rig.sm.reset();
    rig.sm.selectType = SHAPE_DISC;
    rig.growFromSpectrum(withSilent(true, false));
    EXPECT_EQ(inside(rig.sm).mesh.getVertex(0).y, 0.0f);
    EXPECT_EQ(ofColor(inside(rig.sm).mesh.getColor(32)), ofColor(100, 100, 100));  // last band's edge

    // On a ring a silent band sits at exactly twice "Spin Radius".
    rig.sm.reset();
    rig.sm.selectType = SHAPE_CIRCULAR;
    rig.growFromSpectrum(withSilent(true, false));
    const ofVec3f band0 = inside(rig.sm).mesh.getVertex(0);
    EXPECT_EQ(band0.x, 0.0f);
    EXPECT_NEAR(std::hypot(band0.y, band0.z), 1400.0, 1e-3);
}

TEST(SoundMeshShapes, OneBandAppendsFloorEdgeBandEdgeFloor) {
    MeshRig rig;
    rig.sm.numFftBins = 1;
    inside(rig.sm).bandAnalyzer.setNumBands(1);
    std::vector<float> bins(kBins, 0.0f);
    bins[5] = 1.0f;
    growAt(rig, SHAPE_CIRCULAR, 2, bins);
    const ofMesh& mesh = inside(rig.sm).mesh;
    ASSERT_EQ(mesh.getNumVertices(), 5u);
    EXPECT_EQ(mesh.getVertex(0).x, -20.0f);
    EXPECT_EQ(mesh.getVertex(1).x, -20.0f);
    EXPECT_EQ(mesh.getVertex(2).x, 0.0f);
    EXPECT_EQ(mesh.getVertex(3).x, 20.0f);
    EXPECT_EQ(mesh.getVertex(4).x, 20.0f);
    EXPECT_EQ(mesh.getVertex(1), ofVec3f(-20.0f, mesh.getVertex(2).y, mesh.getVertex(2).z));
}
