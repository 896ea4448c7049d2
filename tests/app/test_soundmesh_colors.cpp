// Vertex colours: band levels mapped from "Quiet Color" to "Loud Color" with the 8-bit wrap past it, and
// the loudest band in "Peak Color".

#include <gtest/gtest.h>

#include <vector>

#include "soundmesh_rig.h"

using soundmesh_test::kBins;
using soundmesh_test::MeshRig;

namespace {

// A spectrum in which band 3 (of 32, fraction 0.14) reads about `level3` and band 10 reads about
// `level10`, each from one bin inside the band; every other band is silent.
std::vector<float> twoBandSpectrum(double level3, double level10) {
    const double width = 8193 * 0.14 / 32;
    auto binValue = [&](double level, int band) { return static_cast<float>(level * width / 10000 / (band / 32.0 + 1)); };
    std::vector<float> bins(kBins, 0.0f);
    bins[120] = binValue(level3, 3);    // band 3 reads bins 107 .. 143
    bins[375] = binValue(level10, 10);  // band 10 reads bins 358 .. 394
    return bins;
}

}  // namespace

TEST(SoundMeshColors, LevelsMapFromQuietToLoudAndWrapPastIt) {
    struct Case {
        ofColor quiet, loud;
        int maxVolume;
        double level;
        ofColor want;
    };
    const Case cases[] = {
        // 96 over 80 maps to 306, whose low byte is 50.
        {{0, 0, 0}, {255, 255, 255}, 80, 96.01, {50, 50, 50}},
        // Falling channels past the loud end give -1.4, truncated to -1: byte 255.
        {{255, 255, 255}, {0, 0, 0}, 80, 80.45, {255, 255, 255}},
        {{0, 0, 0}, {255, 255, 255}, 80, 40, {127, 127, 127}},
        {{0, 61, 245}, {245, 184, 0}, 100, 50, {122, 122, 122}},
        // Silence gives the quiet colour exactly.
        {{100, 50, 10}, {200, 250, 30}, 80, 0, {100, 50, 10}},
    };
    MeshRig rig;
    for (const Case& c : cases) {
        rig.sm.reset();
        rig.sm.quietColor = c.quiet;
        rig.sm.loudColor = c.loud;
        rig.sm.maxVolume = c.maxVolume;
        rig.growFromSpectrum(twoBandSpectrum(c.level, 500));
        const std::vector<float> bands = inside(rig.sm).bandAnalyzer.getBands();
        ASSERT_NEAR(bands[3], c.level, 0.005);
        ASSERT_EQ(inside(rig.sm).bandAnalyzer.getLoudestBand(), 10.0f);
        // Bands 0 and 31 are silent, so the slice holds the 32 band vertices only.
        ASSERT_EQ(rig.vertices(), 32u);
        const ofFloatColor got = inside(rig.sm).mesh.getColor(3);
        EXPECT_EQ(ofColor(got), c.want) << "level " << c.level;
        EXPECT_EQ(got.a, 1.0f);
        EXPECT_EQ(ofColor(inside(rig.sm).mesh.getColor(20)), c.quiet);
    }
}

TEST(SoundMeshColors, TheLoudestBandTakesPeakColorExactly) {
    MeshRig rig;
    rig.sm.setColorScheme(2);  // peak (255, 148, 112)
    rig.silent();
    rig.frame(0);  // the update turns "Peak Color" into its float colour
    rig.growFromSpectrum(twoBandSpectrum(50, 500));
    ASSERT_EQ(rig.vertices(), 32u);
    EXPECT_EQ(inside(rig.sm).mesh.getColor(10), ofFloatColor(1.0f, 148 / 255.0f, 112 / 255.0f, 1.0f));

    // Band 3 becomes the loudest: its vertex now takes the peak colour and band 10 its level colour.
    rig.sm.reset();
    rig.growFromSpectrum(twoBandSpectrum(600, 40));
    EXPECT_EQ(inside(rig.sm).mesh.getColor(3), ofFloatColor(1.0f, 148 / 255.0f, 112 / 255.0f, 1.0f));
    EXPECT_NE(inside(rig.sm).mesh.getColor(10), inside(rig.sm).mesh.getColor(3));
}
