// The growth engine: order of the per-frame steps, sampling, pausing, resets, the wrap of the time index,
// the hand-over of the sound settings and the triangles that join the slices.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "soundmesh_rig.h"

using soundmesh_test::kBins;
using soundmesh_test::meshIsConsistent;
using soundmesh_test::MeshRig;

namespace {

constexpr size_t kSlice32 = 36;  // vertices of a full slice of 32 bands

std::vector<uint32_t> indicesFrom(const ofMesh& mesh, size_t first, size_t count) {
    const auto& all = mesh.getIndices();
    return std::vector<uint32_t>(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(first + count));
}

}  // namespace

TEST(SoundMeshGrowth, FirstSliceLiesOneStepBeforeTheOriginAndHasNoTriangles) {
    MeshRig rig;
    rig.loudFrames(0, 1);
    const SoundMesh& sm = rig.sm;
    EXPECT_EQ(inside(sm).mesh.getNumVertices(), kSlice32);
    EXPECT_EQ(inside(sm).mesh.getNumColors(), kSlice32);
    EXPECT_EQ(inside(sm).mesh.getNumIndices(), 0u);
    EXPECT_EQ(inside(sm).timeIndex, 1);
    EXPECT_NEAR(inside(sm).progress, -10.0 / 10000.0, 1e-9);  // c = -"Space btwn time pts"
    EXPECT_EQ(inside(sm).lastBandCount, 32);
    EXPECT_EQ(sm.typeName.get(), "Disc");
}

TEST(SoundMeshGrowth, SlicesAtTimeOneAndTwoAreJoinedByTheStripAndTheClosingTriangles) {
    MeshRig rig;
    rig.loudFrames(0, 5);  // sampled: frames 0, 2, 4 -> slices at time indices 0, 1, 2
    const ofMesh& mesh = inside(rig.sm).mesh;
    ASSERT_EQ(mesh.getNumVertices(), 3 * kSlice32);
    ASSERT_EQ(mesh.getNumIndices(), (70u + 74u) * 3);

    // Time 1: quads between places j-1 and j of slice 0 and slice 1, j = 1 .. 35.
    std::vector<uint32_t> want;
    for (uint32_t j = 1; j < 36; ++j) {
        const uint32_t quad[] = {j - 1, j, 36 + j - 1, j, 36 + j, 36 + j - 1};
        want.insert(want.end(), quad, quad + 6);
    }
    EXPECT_EQ(indicesFrom(mesh, 0, 210), want);

    // Time 2: four triangles first, then the same strip one slice further on.
    const std::vector<uint32_t> head = {36, 37, 72, 72, 37, 73, 36, 71, 72, 71, 107, 72, 36, 37, 72, 37, 73, 72};
    EXPECT_EQ(indicesFrom(mesh, 210, head.size()), head);
    const std::vector<uint32_t> tail = {70, 71, 106, 71, 107, 106};
    EXPECT_EQ(indicesFrom(mesh, 210 + 222 - 6, 6), tail);
}

TEST(SoundMeshGrowth, VerticesPerSliceForEveryShape) {
    struct Case {
        int type;
        const char* label;
        size_t perSlice;
    };
    const Case cases[] = {
        {0, "Disc", 36},   {1, "Spring", 36}, {2, "Plane", 36},     {3, "Circular", 36}, {4, "Spiral", 36},
        {5, "Curvy", 36},  {6, "Spire", 36},  {7, "Wavy Disc", 36}, {8, "Staff", 32},    {9, "Staff", 0},
        {-1, "Staff", 0},
    };
    MeshRig rig;
    rig.sm.sampleFrameSkip = 1;
    rig.loud();
    uint64_t frame = 0;
    for (const Case& c : cases) {
        rig.sm.selectType = c.type;
        rig.frame(frame++);  // the change resets the mesh, then one slice grows
        EXPECT_EQ(rig.sm.typeName.get(), c.label) << c.type;
        EXPECT_EQ(rig.vertices(), c.perSlice) << c.label;
        rig.frame(frame++);
        rig.frame(frame++);
        EXPECT_EQ(rig.vertices(), 3 * c.perSlice) << c.label;
        EXPECT_EQ(inside(rig.sm).timeIndex, 3) << c.label;  // advances even when nothing grows
        EXPECT_TRUE(meshIsConsistent(inside(rig.sm).mesh)) << c.label;
        if (c.perSlice == 0) {
            EXPECT_EQ(inside(rig.sm).mesh.getNumIndices(), 0u) << c.label;
        }
    }
}

TEST(SoundMeshGrowth, TimeIndexWrapsAtMaxMeshLengthToAnEmptyMesh) {
    MeshRig rig;
    rig.sm.sampleFrameSkip = 1;
    rig.sm.maxMeshLength = 200;
    rig.loud();
    size_t most = 0;
    for (uint64_t f = 0; f < 199; ++f) {
        rig.frame(f);
        most = std::max(most, rig.vertices());
    }
    EXPECT_EQ(rig.vertices(), 199 * kSlice32);
    EXPECT_EQ(inside(rig.sm).timeIndex, 199);
    EXPECT_TRUE(meshIsConsistent(inside(rig.sm).mesh));

    rig.frame(199);  // grows the slice at 199, which the wrap removes at once
    EXPECT_EQ(rig.vertices(), 0u);
    EXPECT_EQ(inside(rig.sm).mesh.getNumIndices(), 0u);
    EXPECT_EQ(inside(rig.sm).timeIndex, 0);
    EXPECT_EQ(inside(rig.sm).progress, 0.0f);
    EXPECT_EQ(most, 199 * kSlice32);

    rig.frame(200);
    EXPECT_EQ(rig.vertices(), kSlice32);
    EXPECT_EQ(inside(rig.sm).mesh.getNumIndices(), 0u);
    EXPECT_EQ(inside(rig.sm).timeIndex, 1);
}

TEST(SoundMeshGrowth, ShapeChangesResetTheMeshAndTheLabelIsSetEveryFrame) {
    MeshRig rig;
    rig.sm.sampleFrameSkip = 1;
    rig.loud();
    int labelWrites = 0;
    auto listener = rig.sm.typeName.newListener([&](const std::string&) { ++labelWrites; });

    for (uint64_t f = 0; f < 4; ++f) rig.frame(f);
    EXPECT_EQ(rig.vertices(), 4 * kSlice32);  // unchanged shape: no reset
    EXPECT_EQ(labelWrites, 4);

    rig.sm.selectType = 3;
    rig.frame(4);
    EXPECT_EQ(rig.vertices(), kSlice32);
    EXPECT_EQ(inside(rig.sm).timeIndex, 1);
    EXPECT_EQ(inside(rig.sm).lastShapeType, 3);
    EXPECT_EQ(rig.sm.typeName.get(), "Circular");
    rig.frame(5);
    EXPECT_EQ(rig.vertices(), 2 * kSlice32);

    rig.sm.selectType = 0;
    rig.frame(6);
    EXPECT_EQ(rig.vertices(), kSlice32);
    EXPECT_EQ(rig.sm.typeName.get(), "Disc");
    EXPECT_EQ(labelWrites, 7);
}

TEST(SoundMeshGrowth, BandCountChangesReachTheMeshOneFrameLater) {
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    sm.sampleFrameSkip = 1;
    rig.loudFrames(0, 3);
    ASSERT_EQ(rig.vertices(), 3 * kSlice32);

    // Raised: the analyser reports 40 at once, but this frame's bands were computed with 32.
    sm.numFftBins = 40;
    rig.frame(3);
    EXPECT_EQ(inside(sm).bandAnalyzer.getNumBands(), 40);
    EXPECT_EQ(inside(sm).bandAnalyzer.getBands().size(), 32u);
    EXPECT_EQ(rig.vertices(), 3 * kSlice32);
    EXPECT_EQ(inside(sm).timeIndex, 3);

    rig.frame(4);  // reset, then slices of 44
    EXPECT_EQ(rig.vertices(), 44u);
    rig.frame(5);
    EXPECT_EQ(rig.vertices(), 88u);
    EXPECT_EQ(inside(sm).mesh.getNumIndices(), 2u * 43 * 3);

    // Lowered: one slice of 36 grows from the first 32 of this frame's 40 bands (its triangles: the table
    // below). The next frame resets.
    sm.numFftBins = 32;
    rig.frame(6);
    EXPECT_EQ(rig.vertices(), 88u + 36u);
    EXPECT_TRUE(meshIsConsistent(inside(sm).mesh));
    rig.frame(7);
    EXPECT_EQ(rig.vertices(), kSlice32);
    EXPECT_EQ(inside(sm).timeIndex, 1);
}

TEST(SoundMeshGrowth, SoundSettingsAreHandedOverAfterTheAnalysis) {
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    sm.fftPercentage = 0.2f;
    sm.normVolHistoryLength = 300;
    sm.maxVolume = 123;
    sm.normalizeOverHistory = false;
    rig.silent();
    rig.frame(0);
    EXPECT_EQ(inside(sm).bandAnalyzer.getFftPercentage(), 0.2f);
    EXPECT_EQ(inside(sm).bandAnalyzer.getHistoryLength(), 300);
    EXPECT_EQ(inside(sm).bandAnalyzer.getMaxVolume(), 123);
    EXPECT_FALSE(inside(sm).bandAnalyzer.getNormalize());
    EXPECT_EQ(inside(sm).bandAnalyzer.getNumBands(), 32);

    // "Peak Color" becomes the float colour of the loudest band, always opaque.
    sm.peakColor = ofColor(255, 148, 112, 0);
    rig.frame(1);
    EXPECT_EQ(inside(sm).peakFloatColor, ofFloatColor(1.0f, 148 / 255.0f, 112 / 255.0f, 1.0f));
}

TEST(SoundMeshGrowth, PauseHoldsTheMeshAndTheTimeIndex) {
    MeshRig rig;
    rig.sm.sampleFrameSkip = 1;
    rig.loudFrames(0, 2);
    rig.sm.setPauseMesh(true);
    const float progress = inside(rig.sm).progress;
    for (uint64_t f = 2; f < 8; ++f) {
        rig.frame(f);
        EXPECT_EQ(rig.vertices(), 2 * kSlice32);
        EXPECT_EQ(inside(rig.sm).timeIndex, 2);
        EXPECT_EQ(inside(rig.sm).progress, progress);
    }
    rig.sm.setPauseMesh(false);
    rig.frame(8);
    EXPECT_EQ(rig.vertices(), 3 * kSlice32);
}

TEST(SoundMeshGrowth, FrameSkipSamplesEveryNthFrameFromFrameZero) {
    struct Case {
        int skip;
        std::vector<uint64_t> sampled;
    };
    // Below 1 (only a settings file can hold it) every frame is sampled.
    const Case cases[] = {
        {3, {0, 3, 6}}, {2, {0, 2, 4, 6, 8}}, {1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {-4, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    MeshRig rig;
    rig.loud();
    for (const Case& c : cases) {
        rig.sm.reset();
        rig.sm.sampleFrameSkip = c.skip;
        std::vector<uint64_t> grew;
        LogCapture log;
        for (uint64_t f = 0; f < 9; ++f) {
            const size_t before = rig.vertices();
            rig.frame(f);
            if (rig.vertices() > before) grew.push_back(f);
        }
        EXPECT_EQ(grew, c.sampled) << "skip " << c.skip;
        const bool warned = log.all().find("\"Sample frame skip\" is " + std::to_string(c.skip)) != std::string::npos;
        EXPECT_EQ(warned, c.skip < 1) << log.all();
    }
}

TEST(SoundMeshGrowth, AMaxMeshLengthBelowOneHoldsTheMeshAndIsReportedOnce) {
    for (int length : {0, -7}) {
        MeshRig rig;
        rig.sm.sampleFrameSkip = 1;
        rig.loudFrames(0, 2);
        rig.sm.maxMeshLength = length;
        LogCapture log;
        for (uint64_t f = 2; f < 6; ++f) rig.frame(f);
        EXPECT_EQ(rig.vertices(), 2 * kSlice32) << length;
        EXPECT_EQ(inside(rig.sm).timeIndex, 2) << length;
        const std::string text = log.all();
        const std::string warning = "\"Max Mesh Length\" is " + std::to_string(length);
        ASSERT_NE(text.find(warning), std::string::npos) << text;
        EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << "reported once: " << text;

        rig.sm.maxMeshLength = 300;
        rig.frame(6);
        EXPECT_EQ(rig.vertices(), 3 * kSlice32) << length;
    }
}

TEST(SoundMeshGrowth, ABandCountBelowOneHoldsTheMeshAndIsReportedOnce) {
    for (int count : {0, -5}) {
        MeshRig rig;
        rig.sm.sampleFrameSkip = 1;
        rig.loudFrames(0, 2);
        rig.sm.numFftBins = count;
        LogCapture log;
        for (uint64_t f = 2; f < 8; ++f) rig.frame(f);
        EXPECT_EQ(rig.vertices(), 0u) << count;  // the band-count change reset the mesh, and nothing grew since
        const std::string text = log.all();
        const std::string warning = "\"Num FFT Bins\" is " + std::to_string(count) + ", below 1";
        ASSERT_NE(text.find(warning), std::string::npos) << text;
        EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << "reported once: " << text;

        rig.sm.numFftBins = 32;
        rig.loudFrames(8, 3);
        EXPECT_GT(rig.vertices(), 0u) << count;
    }
}

// A band count far beyond the spectrum (only a settings file can hold one) would need gigabytes for the
// levels and the slices: the spectrum's bin count is used instead, and said once.
TEST(SoundMeshGrowth, ABandCountBeyondTheSpectrumIsCappedAndReportedOnce) {
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    sm.sampleFrameSkip = 1;
    sm.meshSpacingWidth = 1;
    sm.numFftBins = 2000000000;
    LogCapture log;
    rig.loudFrames(0, 3);
    EXPECT_EQ(inside(sm).bandAnalyzer.getNumBands(), kBins);
    EXPECT_EQ(inside(sm).bandAnalyzer.getBands().size(), static_cast<size_t>(kBins));
    EXPECT_EQ(rig.vertices(), 2 * static_cast<size_t>(kBins + 4));  // frame 0 still had 32 bands
    EXPECT_TRUE(meshIsConsistent(inside(sm).mesh));
    const std::string text = log.all();
    const std::string warning = "\"Num FFT Bins\" is 2000000000, more than the 8193 bins of the spectrum";
    ASSERT_NE(text.find(warning), std::string::npos) << text;
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << "reported once: " << text;

    // Back within the spectrum: used as it stands.
    sm.numFftBins = 48;
    rig.loudFrames(3, 2);
    EXPECT_EQ(inside(sm).bandAnalyzer.getNumBands(), 48);
}

TEST(SoundMeshGrowth, NormalisingForcesMaxVolumeToOne) {
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    sm.sampleFrameSkip = 1;
    sm.normalizeOverHistory = true;
    std::vector<int> seen;
    auto listener = sm.maxVolume.newListener([&](const int& v) { seen.push_back(v); });
    rig.loud();
    rig.frame(0);  // the flag is handed over before the growth step, which sets "Max Volume" at once
    EXPECT_EQ(sm.maxVolume.get(), 1);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_EQ(inside(sm).bandAnalyzer.getMaxVolume(), 80);  // the analyser receives the 1 with the next frame
    rig.frame(1);
    EXPECT_EQ(inside(sm).bandAnalyzer.getMaxVolume(), 1);
    EXPECT_EQ(seen, (std::vector<int>{1, 1}));  // set again on every grown frame

    // Heights are the normalised levels times "Max Spike Size": the disc's spikes stay within
    // "Spin Radius" x "Rad To Spike" x 40.
    const std::vector<float> bands = inside(sm).bandAnalyzer.getBands();
    const size_t first = inside(sm).mesh.getNumVertices() - kSlice32;
    for (size_t b = 0; b < 32; ++b) {
        const double want = 700.0 * 0.008 * (40.0 * bands[b]);
        EXPECT_NEAR(inside(sm).mesh.getVertex(first + 2 + b).y, want, 1e-4 * std::max(1.0, want)) << b;
        EXPECT_LE(bands[b], 1.0f);
    }
}

TEST(SoundMeshGrowth, ALargestLevelOfExactlyOneGrowsNothing) {
    MeshRig rig;
    // One bin inside band 0 (weight 1): find its value for which the band level is exactly 1.
    std::vector<float> bins(kBins, 0.0f);
    float value = 35.844f / 10000.0f;
    BandAnalyzer probe;
    probe.setExponentCurve(1.0f);
    bool found = false;
    for (int step = 0; step < 4000 && !found; ++step) {
        bins[10] = value;
        probe.computeBands(bins, 0.14f, 32);
        if (probe.getMaxBandValue() == 1.0f) found = true;
        else value = std::nextafter(value, probe.getMaxBandValue() < 1.0f ? 1.0f : 0.0f);
    }
    ASSERT_TRUE(found);

    rig.growFromSpectrum(bins);
    EXPECT_EQ(rig.vertices(), 0u);
    EXPECT_EQ(inside(rig.sm).timeIndex, 0);

    bins[10] = std::nextafter(value, 1.0f);
    rig.growFromSpectrum(bins);
    EXPECT_GT(inside(rig.sm).bandAnalyzer.getMaxBandValue(), 1.0f);
    EXPECT_EQ(rig.vertices(), kSlice32 - 2);  // the silent last band gets no base vertices
}

TEST(SoundMeshGrowth, ResetEmptiesTheMeshAndRestartsTheTimeIndexOnly) {
    MeshRig rig;
    rig.sm.sampleFrameSkip = 1;
    rig.loudFrames(0, 4);
    rig.sm.reset();
    EXPECT_EQ(rig.vertices(), 0u);
    EXPECT_EQ(inside(rig.sm).mesh.getNumColors(), 0u);
    EXPECT_EQ(inside(rig.sm).mesh.getNumIndices(), 0u);
    EXPECT_EQ(inside(rig.sm).timeIndex, 0);
    EXPECT_EQ(inside(rig.sm).progress, 0.0f);
    EXPECT_EQ(inside(rig.sm).lastBandCount, 32);
    rig.frame(4);
    EXPECT_EQ(rig.vertices(), kSlice32);
    EXPECT_EQ(inside(rig.sm).mesh.getNumIndices(), 0u);
}

// A slice appended elsewhere than at t x S (behind the earlier slices after "Max Mesh Length" went below the
// time index, or after slices of 44 in the frame that lowered the band count to 32) keeps the triangle
// pattern of its time index: it joins the vertices at (t - 1) x S and t x S inside the earlier slices.
TEST(SoundMeshGrowth, ASliceAppendedOutOfPlaceIsJoinedAtItsTimeIndexInsideTheEarlierSlices) {
    struct Case {
        const char* what;
        std::function<uint64_t(SoundMesh&, MeshRig&)> lead;  // returns the frame that grows the slice
        int t;
        uint32_t S;
        size_t verticesBefore;
        std::vector<uint32_t> head;  // the closing triangles, then the first quad
    };
    const Case cases[] = {
        {"\"Max Mesh Length\" lowered from 10000 to 20 at time index 30",
         [](SoundMesh& sm, MeshRig& rig) -> uint64_t {
             rig.loudFrames(0, 30);  // slices at 0 .. 29
             sm.maxMeshLength = 20;
             rig.frame(30);  // the slice at 30; the index goes on at 31 % 20 = 11
             return 31;
         },
         11, 36, 31 * 36, {360, 361, 396, 396, 361, 397, 360, 395, 396, 395, 431, 396, 360, 361, 396, 361, 397, 396}},
        {"\"Num FFT Bins\" lowered from 40 to 32 after four slices of 44",
         [](SoundMesh& sm, MeshRig& rig) -> uint64_t {
             sm.numFftBins = 40;
             rig.loudFrames(0, 5);  // frame 0 grows nothing, frame 1 resets: slices of 44 at 0 .. 3
             sm.numFftBins = 32;
             return 5;
         },
         4, 36, 4 * 44, {108, 109, 144, 144, 109, 145, 108, 143, 144, 143, 179, 144, 108, 109, 144, 109, 145, 144}},
    };
    for (const Case& c : cases) {
        MeshRig rig;
        SoundMesh& sm = rig.sm;
        sm.sampleFrameSkip = 1;
        const uint64_t frame = c.lead(sm, rig);
        ASSERT_EQ(inside(sm).timeIndex, c.t) << c.what;
        ASSERT_EQ(rig.vertices(), c.verticesBefore) << c.what;
        const size_t indicesBefore = inside(sm).mesh.getNumIndices();
        rig.frame(frame);
        EXPECT_EQ(rig.vertices(), c.verticesBefore + c.S) << c.what;
        ASSERT_EQ(inside(sm).mesh.getNumIndices(), indicesBefore + (2 * (c.S - 1) + 4) * 3) << c.what;
        EXPECT_EQ(indicesFrom(inside(sm).mesh, indicesBefore, c.head.size()), c.head) << c.what;
        // The last quad: places S - 2 and S - 1 of the two slices.
        const uint32_t p = (c.t - 1) * c.S, q = c.t * c.S, j = c.S - 1;
        const std::vector<uint32_t> tail = {p + j - 1, p + j, q + j - 1, p + j, q + j, q + j - 1};
        EXPECT_EQ(indicesFrom(inside(sm).mesh, inside(sm).mesh.getNumIndices() - 6, 6), tail) << c.what;
        EXPECT_TRUE(meshIsConsistent(inside(sm).mesh)) << c.what;  // every index below the vertex count
    }
}

TEST(SoundMeshGrowth, AfterLoweringMaxMeshLengthTheMeshEmptiesAtTheNextWrap) {
    MeshRig rig;
    SoundMesh& sm = rig.sm;
    sm.sampleFrameSkip = 1;
    rig.loudFrames(0, 10);  // slices at 0..9
    sm.maxMeshLength = 5;
    rig.frame(10);  // slice at 10; the index goes on at 11 % 5 = 1
    EXPECT_EQ(inside(sm).timeIndex, 1);
    for (uint64_t f = 11; f < 14; ++f) rig.frame(f);  // slices at 1, 2, 3, appended behind the others
    EXPECT_EQ(rig.vertices(), 14 * kSlice32);
    EXPECT_TRUE(meshIsConsistent(inside(sm).mesh));
    rig.frame(14);  // slice at 4, then the wrap
    EXPECT_EQ(inside(sm).timeIndex, 0);
    EXPECT_EQ(rig.vertices(), 0u);
}

TEST(SoundMeshGrowth, ZeroMaxVolumeGivesFlatSlicesWithoutBaseVertices) {
    MeshRig rig;
    rig.sm.sampleFrameSkip = 1;
    rig.sm.maxVolume = 0;  // only a settings file holds it: every height maps to 0
    LogCapture log;         // the mapping reports its empty range
    rig.loudFrames(0, 3);
    EXPECT_EQ(rig.vertices(), 3u * 32);
    EXPECT_TRUE(meshIsConsistent(inside(rig.sm).mesh));
    EXPECT_EQ(inside(rig.sm).mesh.getNumIndices(), (31u * 2 + 31u * 2) * 3);  // band-to-band quads only
    EXPECT_NE(log.all().find("avoiding possible divide by zero"), std::string::npos);
}
