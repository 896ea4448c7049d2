// Random runs of parameter changes, loud and silent frames, spectra with silent bands, resets and scheme
// changes: after every step each triangle index names a vertex the mesh holds and every vertex has
// exactly one colour.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "soundmesh_rig.h"

using soundmesh_test::kBins;
using soundmesh_test::kFftSize;
using soundmesh_test::meshIsConsistent;
using soundmesh_test::MeshRig;

namespace {

// The array size N is deduced, so rng() % N always stays inside the list.
template <class T, size_t N>
T pick(std::mt19937& rng, const T (&values)[N]) {
    return values[rng() % N];
}

// Loud everywhere except a random choice of bands, whose bins are all 0.
std::vector<float> spectrumWithSilentBands(std::mt19937& rng, int n, float fraction) {
    std::vector<float> bins(kBins, 0.0f);
    // The number of bins within the FFT percentage. For example, 1000 bins at 0.14 gives used =
    // 140, so bins 0 to 140 are filled.
    const double used = kBins * static_cast<double>(fraction);
    // The levels cycle through 0.001 to 0.005 so that the bands differ, and the extra bin covers
    // the fractional end of the range.
    for (int j = 0; j < static_cast<int>(used) + 1 && j < kBins; ++j) bins[static_cast<size_t>(j)] = 0.001f * (1 + j % 5);
    // Band counts of 0 or below occur in this test; returning here avoids dividing by them.
    if (n <= 0) return bins;
    const double width = used / n;
    for (int b = 0; b < n; ++b) {
        // About one band in three is silenced.
        if (rng() % 3 != 0) continue;
        // Band b covers the bins from b/n × used up to width beyond that. With used 140 and n 32,
        // the width is 4.375, so band 3 starts at 13.125 and zeroes bins 13 to 17.
        const double start = static_cast<double>(b) / n * used;
        for (int j = static_cast<int>(start); j < start + width && j < kBins; ++j) bins[static_cast<size_t>(j)] = 0.0f;
    }
    return bins;
}

}  // namespace

TEST(SoundMeshProperty, IndicesStayInsideTheMeshAndColoursMatchVertices) {
    // Every list mixes panel values with ones only a settings file could hold, such as shape 9,
    // band counts of -2 and 100, and negative skips and lengths.
    const int shapes[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int bandCounts[] = {-2, 0, 1, 2, 8, 31, 32, 40, 96, 100};
    const int widths[] = {-3, 0, 1, 7, 20, 300};
    const int spacings[] = {-10, 0, 1, 10, 50};
    const int lengths[] = {-1, 0, 1, 2, 3, 7, 50, 200};
    const int skips[] = {-2, 0, 1, 2, 3};
    const int volumes[] = {0, 1, 80, 500};
    const int spikeSizes[] = {0, 1, 40};
    const float spikeScales[] = {0.0f, -3.0f, 1.0f, 3.0f};

    // Fixed seeds make every run repeatable, so a failing seed and step can be replayed.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        MeshRig rig;
        SoundMesh& sm = rig.sm;
        LogCapture quiet;  // empty mapping ranges and odd settings are reported on every frame
        uint64_t frame = 0;
        for (int step = 0; step < 500; ++step) {
            // Of the twelve cases, three feed noise, one feeds silence, one grows from a crafted
            // spectrum, and the rest change settings, pause, reset or switch colour schemes.
            switch (rng() % 12) {
                case 0:
                case 1:
                case 2:
                    rig.feed(whiteNoise(kFftSize, 0.05f + 0.5f * static_cast<float>(rng() % 100) / 100.0f, rng()));
                    rig.frame(frame++);
                    break;
                case 3:
                    rig.silent();
                    rig.frame(frame++);
                    break;
                case 4:
                    // The silent runs are placed using the analyser's current band count and
                    // percentage, so they line up with whole bands.
                    rig.growFromSpectrum(spectrumWithSilentBands(rng, inside(sm).bandAnalyzer.getNumBands(),
                                                                 inside(sm).bandAnalyzer.getFftPercentage()));
                    break;
                case 5: sm.selectType = pick(rng, shapes); break;
                case 6: sm.numFftBins = pick(rng, bandCounts); break;
                case 7:
                    sm.meshSpacingWidth = pick(rng, widths);
                    sm.timePointSpacing = pick(rng, spacings);
                    break;
                case 8:
                    sm.maxMeshLength = pick(rng, lengths);
                    sm.sampleFrameSkip = pick(rng, skips);
                    break;
                case 9:
                    sm.maxVolume = pick(rng, volumes);
                    sm.maxSpikeSize = pick(rng, spikeSizes);
                    sm.spikeScaleFactor = pick(rng, spikeScales);
                    break;
                case 10:
                    sm.normalizeOverHistory = rng() % 4 == 0;
                    sm.pauseMesh = rng() % 6 == 0;
                    break;
                case 11:
                    if (rng() % 2) sm.reset();
                    else sm.setColorScheme(static_cast<int>(rng() % 8) - 1);
                    break;
            }
            // ASSERT ends this seed at the first inconsistent step.
            ASSERT_TRUE(meshIsConsistent(inside(sm).mesh)) << "seed " << seed << " step " << step;
        }
    }
}
