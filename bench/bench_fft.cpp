// The per-frame FFT path (setSignal then getAmplitude, 16384 points, Hamming window) against a bare
// fftwf_execute of an identical plan, plus the KISS FFT path and a caller that asks for the phase as well.
// Prints the ratios at the end. Goal: the FFTW per-frame path within 1.25x the bare transform.
//
// FFTW note: destroying the last ofxFftw calls fftwf_cleanup, which ends every FFTW plan in the process.
// So all objects and the bare plan are made once here and live for the whole run; the bare plan is
// destroyed before the ofxFftw that would clean up.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "ofxFft.h"
#include "ofxFftw.h"

namespace {

constexpr int kSize = 16384;

void printRatio(const bench::RecordingReporter& r, const char* label, const std::string& a, const std::string& b) {
    const double ta = r.time(a), tb = r.time(b);
    if (ta < 0 || tb <= 0) return;  // filtered out
    std::printf("%-52s %5.2fx  (%.1f us / %.1f us)\n", label, ta / tb, ta * 1e6, tb * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::initializeRepeated(argc, argv, 7)) return 1;

    const std::vector<float> block = whiteNoise(kSize, 1.0f, 12345);

    std::unique_ptr<ofxFft> fftw(ofxFft::create(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW));
    std::unique_ptr<ofxFft> kiss(ofxFft::create(kSize, OF_FFT_WINDOW_HAMMING, OF_FFT_BASIC));
    // Without wisdom the object starts on FFTW's estimate while it measures in the background: the
    // measured plan is the one timed here.
    static_cast<ofxFftw&>(*fftw).finishPlanning();

    // The same N-point R2HC plan with the same flags; FFTW's wisdom from the object's planning makes it
    // pick the same algorithm.
    float* bareIn = static_cast<float*>(fftwf_malloc(sizeof(float) * kSize));
    float* bareOut = static_cast<float*>(fftwf_malloc(sizeof(float) * kSize));
    fftwf_plan bare = fftwf_plan_r2r_1d(kSize, bareIn, bareOut, FFTW_R2HC, FFTW_DESTROY_INPUT);
    for (int i = 0; i < kSize; i++) {
        bareIn[i] = block[i] * float(0.54 - 0.46 * std::cos(6.283185307179586 * i / (kSize - 1)));
    }
    const std::vector<float> bareInput(bareIn, bareIn + kSize);
    fftwf_execute(bare);
    // The planner may pick an algorithm that overwrites its input; then each run gets a fresh copy, untimed.
    const bool refill = std::memcmp(bareInput.data(), bareIn, sizeof(float) * kSize) != 0;

    benchmark::RegisterBenchmark("fftw_execute_bare", [&](benchmark::State& state) {
        for (auto _ : state) {
            if (refill) {
                state.PauseTiming();
                std::memcpy(bareIn, bareInput.data(), sizeof(float) * kSize);
                state.ResumeTiming();
            }
            fftwf_execute(bare);
            benchmark::DoNotOptimize(bareOut[1]);
            benchmark::ClobberMemory();
        }
    });
    benchmark::RegisterBenchmark("frame_path_fftw", [&](benchmark::State& state) {
        for (auto _ : state) {
            fftw->setSignal(block.data());
            benchmark::DoNotOptimize(fftw->getAmplitude());
            benchmark::ClobberMemory();
        }
    });
    benchmark::RegisterBenchmark("frame_path_kissfft", [&](benchmark::State& state) {
        for (auto _ : state) {
            kiss->setSignal(block.data());
            benchmark::DoNotOptimize(kiss->getAmplitude());
            benchmark::ClobberMemory();
        }
    });

    // A caller that also asks for the phase: the arc tangents are computed on that request only.
    benchmark::RegisterBenchmark("frame_path_fftw_with_phase", [&](benchmark::State& state) {
        for (auto _ : state) {
            fftw->setSignal(block.data());
            benchmark::DoNotOptimize(fftw->getAmplitude());
            benchmark::DoNotOptimize(fftw->getPhase());
            benchmark::ClobberMemory();
        }
    });

    bench::RecordingReporter reporter(bench::RecordingReporter::kRealTime);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    if (refill) std::printf("\nbare input refilled untimed\n");
    std::printf("\n");
    printRatio(reporter, "FFTW per-frame path / bare fftwf_execute:", "frame_path_fftw", "fftw_execute_bare");
    printRatio(reporter, "KISS FFT per-frame path / FFTW per-frame path:", "frame_path_kissfft", "frame_path_fftw");
    printRatio(reporter, "FFTW path with the phase / FFTW per-frame path:", "frame_path_fftw_with_phase",
               "frame_path_fftw");

    benchmark::Shutdown();
    fftwf_destroy_plan(bare);
    fftwf_free(bareIn);
    fftwf_free(bareOut);
    kiss.reset();
    fftw.reset();  // the last ofxFftw: FFTW's planner state goes with it
    return 0;
}
