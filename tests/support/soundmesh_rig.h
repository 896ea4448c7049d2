#pragma once
// Driving a SoundMesh without a window or a sound device.
//
// Audio reaches the analysis through the capture front end's audio-received path, one block of 16384
// samples replacing its whole sliding window, exactly as the audio thread would deliver it. Spectra that
// must be known to the last bit go straight into the band computation, followed by the growth step.
// The frame number and the elapsed time come from the kit's clock seam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BandAnalyzerProbe.h"
#include "audio_devices.h"
#include "log_capture.h"
#include "noise.h"
#include "ofTimeTestHooks.h"
#include "soundmesh_probe.h"

namespace soundmesh_test {

constexpr int kFftSize = 16384;
constexpr int kBins = kFftSize / 2 + 1;

// Spectrum with every bin of the analysed range set, varying from bin to bin, nothing beyond.
inline std::vector<float> rampSpectrum(float base = 0.002f) {
    std::vector<float> bins(kBins, 0.0f);
    for (int j = 0; j < 1200; ++j) bins[static_cast<size_t>(j)] = base * static_cast<float>(1 + j % 7);
    return bins;
}

// A SoundMesh set up as the application sets it up, with the clocks held by the test.
class MeshRig {
public:
    MeshRig() {
        hideAudioDevices();
        ofTimeControl::setFrameNum(0);
        ofTimeControl::setElapsedTime(0);
        LogCapture quiet;  // the missing sound device is reported; not this test's business
        sm.setup();
    }
    ~MeshRig() { ofTimeControl::useRealClocks(); }
    MeshRig(const MeshRig&) = delete;
    MeshRig& operator=(const MeshRig&) = delete;

    // Replaces the analysed samples, as a captured block of the full FFT size would.
    void feed(std::vector<float> samples) {
        ofxEasyFft& capture = BandAnalyzerProbe::easyFft(inside(sm).bandAnalyzer);
        capture.audioIn(samples.data(), static_cast<int>(samples.size()), 1, 0, 0);
    }
    // White noise: every band of the analysed range comes out well above 1.
    void loud() { feed(whiteNoise(kFftSize, 0.5f, 1)); }
    void silent() { feed(std::vector<float>(kFftSize, 0.0f)); }

    // One frame of the application's update at frame number `frame`.
    void frame(uint64_t frameNumber) {
        ofTimeControl::setFrameNum(frameNumber);
        sm.update();
    }
    // Frames first .. first + count - 1, loud.
    void loudFrames(uint64_t first, int count) {
        loud();
        for (int i = 0; i < count; ++i) frame(first + static_cast<uint64_t>(i));
    }

    // The band computation over a known spectrum with the analyser's own settings, then the growth step
    // on a sampled frame: what update() does after the analysis, without audio in between.
    void growFromSpectrum(std::vector<float> bins) {
        inside(sm).bandAnalyzer.computeBands(bins, inside(sm).bandAnalyzer.getFftPercentage(), inside(sm).bandAnalyzer.getNumBands());
        ofTimeControl::setFrameNum(0);
        inside(sm).growSlice();
    }

    size_t vertices() { return inside(sm).mesh.getNumVertices(); }

    SoundMesh sm;
};

// Every index names a vertex the mesh holds, every vertex has exactly one colour, indices come in threes.
inline ::testing::AssertionResult meshIsConsistent(const ofMesh& mesh) {
    if (mesh.getNumColors() != mesh.getNumVertices())
        return ::testing::AssertionFailure() << mesh.getNumColors() << " colours for " << mesh.getNumVertices()
                                             << " vertices";
    if (mesh.getNumIndices() % 3 != 0)
        return ::testing::AssertionFailure() << mesh.getNumIndices() << " indices, not whole triangles";
    const auto& indices = mesh.getIndices();
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= mesh.getNumVertices())
            return ::testing::AssertionFailure() << "index " << i << " is " << indices[i] << " but the mesh holds "
                                                 << mesh.getNumVertices() << " vertices";
    }
    return ::testing::AssertionSuccess();
}

// Positions are single precision; expected values are worked out in double. The tolerance follows the
// size of the whole vertex, so a coordinate near 0 next to large ones is held to the same absolute error.
inline void expectNear(const ofVec3f& got, double x, double y, double z, const char* what, size_t i,
                       double relative = 2e-5) {
    const double scale = std::max({1.0, std::fabs(x), std::fabs(y), std::fabs(z)});
    const double tol = relative * scale;
    EXPECT_NEAR(got.x, x, tol) << what << " vertex " << i;
    EXPECT_NEAR(got.y, y, tol) << what << " vertex " << i;
    EXPECT_NEAR(got.z, z, tol) << what << " vertex " << i;
}

}  // namespace soundmesh_test
