// SoundMesh::update per frame with a loud input, analysis included, at 32 and 96 bands; the analysis on its
// own, the update with growth paused, and the growth step alone. Prints what growing a slice adds to the
// frame's analysis time (goal: at most 5%) and the memory of a full default mesh.
//
// The audio devices are hidden, so the one block fed at the start is the input of every frame. The shares
// are worked out from CPU time (medians of interleaved repetitions), which a busy machine disturbs less.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BandAnalyzerProbe.h"
#include "bench_support.h"
#include "ofLog.h"
#include "ofTimeTestHooks.h"
#include "soundmesh_probe.h"

namespace {

constexpr int kFftSize = 16384;

// A set-up SoundMesh at `bands` bands, sampling every frame, fed a loud block.
std::unique_ptr<SoundMesh> makeMesh(int bands) {
    auto sm = std::make_unique<SoundMesh>();
    sm->setup();
    sm->sampleFrameSkip = 1;
    sm->numFftBins = bands;
    std::vector<float> block = whiteNoise(kFftSize, 0.5f, 12345);
    BandAnalyzerProbe::easyFft(inside(*sm).bandAnalyzer).audioIn(block.data(), kFftSize, 1, 0, 0);
    sm->update();  // hands the band count over
    sm->update();  // resets for it and grows the first slice
    return sm;
}

void printShare(const bench::RecordingReporter& r, int bands) {
    const std::string b = "/" + std::to_string(bands);
    const double analysis = r.time("analysis" + b), grow = r.time("grow_slice" + b);
    const double growing = r.time("update_growing" + b), paused = r.time("update_paused" + b);
    if (analysis <= 0 || grow <= 0) return;  // filtered out
    std::printf("%2d bands: analysis %.1f us, growth step %.2f us: growing a slice adds %.2f%% to the analysis\n",
                bands, analysis * 1e6, grow * 1e6, 100 * grow / analysis);
    // The difference of the two whole-frame figures holds the same growth but drowns in the analysis' spread.
    if (growing > 0 && paused > 0)
        std::printf("          update per frame: %.1f us growing, %.1f us paused\n", growing * 1e6, paused * 1e6);
}

void printFullMeshMemory() {
    // A full run at the defaults: "Max Mesh Length" 10000, 32 bands, so 9999 slices of 36 vertices.
    auto sm = makeMesh(32);
    sm->reset();
    for (int i = 0; i < 9999; ++i) sm->update();
    const ofMesh& mesh = inside(*sm).mesh;
    const size_t v = mesh.getNumVertices(), c = mesh.getNumColors(), n = mesh.getNumIndices();
    const size_t data = v * sizeof(ofVec3f) + c * sizeof(ofFloatColor) + n * sizeof(ofIndexType);
    const size_t held = mesh.getVertices().capacity() * sizeof(ofVec3f) +
                        mesh.getColors().capacity() * sizeof(ofFloatColor) +
                        mesh.getIndices().capacity() * sizeof(ofIndexType);
    std::printf("full default mesh: %zu vertices, %zu colours, %zu indices: %.1f MB of data, %.1f MB allocated\n", v,
                c, n, data / 1e6, held / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::initializeRepeated(argc, argv, 5)) return 1;

    hideAudioDevices();
    ofSetLogLevel(OF_LOG_FATAL_ERROR);  // the missing sound device
    ofTimeControl::setFrameNum(0);

    std::map<int, std::unique_ptr<SoundMesh>> meshes;
    for (int bands : {32, 96}) meshes[bands] = makeMesh(bands);

    for (int bands : {32, 96}) {
        SoundMesh& sm = *meshes[bands];
        const std::string b = "/" + std::to_string(bands);
        benchmark::RegisterBenchmark(("analysis" + b).c_str(), [&sm](benchmark::State& state) {
            for (auto _ : state) {
                inside(sm).bandAnalyzer.update();
                benchmark::ClobberMemory();
            }
        });
        benchmark::RegisterBenchmark(("update_growing" + b).c_str(), [&sm](benchmark::State& state) {
            sm.pauseMesh = false;
            for (auto _ : state) {
                sm.update();
                benchmark::ClobberMemory();
            }
        });
        benchmark::RegisterBenchmark(("update_paused" + b).c_str(), [&sm](benchmark::State& state) {
            sm.pauseMesh = true;
            for (auto _ : state) {
                sm.update();
                benchmark::ClobberMemory();
            }
            sm.pauseMesh = false;
        });
        // The growth step on its own over the last analysed bands: one slice per call.
        benchmark::RegisterBenchmark(("grow_slice" + b).c_str(), [&sm](benchmark::State& state) {
            for (auto _ : state) {
                inside(sm).growSlice();
                benchmark::ClobberMemory();
            }
        });
    }

    bench::RecordingReporter reporter(bench::RecordingReporter::kCpuTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (int bands : {32, 96}) printShare(reporter, bands);
    printFullMeshMemory();

    benchmark::Shutdown();
    return 0;
}
