// Speed of the sound analysis per block and per frame:
//   - the audio thread's work per 256-frame block (ofxEasyFft::audioReceived through the kit's entry);
//     a block lasts 5.33 ms at 48 kHz;
//   - the main thread's per-frame work: the FFT path alone (ofxEasyFft::update) against the whole
//     BandAnalyzer::update at 32 and 96 bands; the difference is what the band statistics add. With no
//     device the analyzer's input is silence, so compare it with the FFT path over silence (the polar
//     conversion is cheaper on zeros); the FFT path over noise shows the cost on real sound.
// No sound device is opened: every audio system is pointed at nothing.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BandAnalyzer.h"
#include "bench_support.h"
#include "ofLog.h"
#include "ofxEasyFft.h"
#include "ofxFft.h"

namespace {

void withoutAudioDevices() {
    hideAudioDevices();
    ofSetLogLevel(OF_LOG_SILENT);
}

void BM_AudioThreadBlock(benchmark::State& state) {
    withoutAudioDevices();
    ofxEasyFft fft;
    fft.setup(16384, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, 256, 48000);
    fft.setUseNormalization(state.range(0) != 0);
    std::vector<float> block = whiteNoise(256, 0.5f, 12345);
    unsigned long long tick = 0;
    for (auto _ : state) {
        fft.audioIn(block.data(), 256, 1, 0, tick++);
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(0) ? "normalising" : "program setting (no normalising)");
}
BENCHMARK(BM_AudioThreadBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Feeds a window of noise so the FFT works on realistic data.
void fill(ofxEasyFft& fft) {
    std::vector<float> samples = whiteNoise(16384, 0.5f, 12345);
    fft.audioIn(samples.data(), 16384, 1, 0, 0);
}

void BM_FftPath(benchmark::State& state) {
    withoutAudioDevices();
    ofxEasyFft fft;
    fft.setup(16384, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, 256, 48000);
    fft.setUseNormalization(false);
    if (state.range(0)) fill(fft);
    state.SetLabel(state.range(0) ? "noise" : "silence");
    for (auto _ : state) {
        fft.update();
        benchmark::DoNotOptimize(fft.getBins().data());
    }
}
BENCHMARK(BM_FftPath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BandAnalyzerUpdate(benchmark::State& state) {
    withoutAudioDevices();
    BandAnalyzer analyzer;
    analyzer.setup();
    analyzer.setNumBands(int(state.range(0)));
    analyzer.startRecordingHistories();  // the debug overlay's case: all five histories kept
    for (auto _ : state) {
        analyzer.update();
        benchmark::DoNotOptimize(analyzer.getMaxBandValue());
    }
}
BENCHMARK(BM_BandAnalyzerUpdate)->Arg(32)->Arg(96)->Unit(benchmark::kMicrosecond);

// The band computation alone, over a noise spectrum, with its histories kept (up to 200 values, as the
// update keeps them by default).
void BM_BandComputation(benchmark::State& state) {
    std::vector<float> bins = whiteNoise(8193, 0.5f, 12345);
    for (float& b : bins) b = b * b * 1e-3f;
    const int bands = int(state.range(0));
    auto fresh = [] {
        auto analyzer = std::make_unique<BandAnalyzer>();
        analyzer->setExponentCurve(1.0f);
        analyzer->startRecordingHistories();
        return analyzer;
    };
    std::unique_ptr<BandAnalyzer> analyzer = fresh();
    int computed = 0;
    for (auto _ : state) {
        if (++computed == 200) {
            state.PauseTiming();
            analyzer = fresh();
            computed = 0;
            state.ResumeTiming();
        }
        analyzer->computeBands(bins, 0.14f, bands);
        benchmark::DoNotOptimize(analyzer->getMaxBandValue());
    }
}
BENCHMARK(BM_BandComputation)->Arg(32)->Arg(96)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
