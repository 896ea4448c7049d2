// The capture front end with a real second thread: an "audio thread" delivers many blocks through the kit's
// audio-in entry while the main thread analyses, as in the running program. Also built with
// ThreadSanitizer, which checks the hand-over under the one mutex and the normalisation flag.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "audio_devices.h"
#include "log_capture.h"
#include "ofxEasyFft.h"
#include "ofxFft.h"

namespace {

constexpr int kN = 16384;
constexpr int kBlock = 256;
constexpr int kBlocks = 12000;  // 3 M samples: every sample index is exact as a float

// Each sample is its own index in the stream (from 1), so a copy torn between two blocks shows as a jump.
void runAudioThread(ofxEasyFft& fft, std::atomic<bool>& done) {
    std::vector<float> block(kBlock);
    float next = 1;
    for (int b = 0; b < kBlocks; b++) {
        for (float& sample : block) sample = next++;
        fft.audioIn(block.data(), kBlock, 1, 0, static_cast<unsigned long long>(b));
    }
    done = true;
}

TEST(CaptureThreads, MainThreadAlwaysSeesAWholeRingWhileBlocksStream) {
    hideAudioDevices();
    ofxEasyFft fft;
    {
        LogCapture quiet;
        fft.setup(kN, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    }
    fft.setUseNormalization(false);

    std::atomic<bool> done{false};
    std::thread audio(runAudioThread, std::ref(fft), std::ref(done));

    int updates = 0;
    float lastNewest = 0;
    bool wholeEveryTime = true;
    while (!done || updates < 2) {
        fft.update();
        updates++;
        const std::vector<float>& samples = fft.getAudio();
        const float newest = samples.back();
        // Newest sample never goes back; the sliding window ends on a block boundary and is one unbroken run
        // (zeros before the first sample while the window is filling).
        wholeEveryTime &= newest >= lastNewest && std::fmod(newest, float(kBlock)) == 0;
        for (int i = kN - 1; i > 0 && samples[i - 1] != 0; i--) wholeEveryTime &= samples[i - 1] == samples[i] - 1;
        lastNewest = newest;
        ASSERT_TRUE(wholeEveryTime) << "after update " << updates;
    }
    audio.join();
    fft.update();
    EXPECT_EQ(fft.getAudio().back(), float(kBlocks * kBlock));
    EXPECT_GT(updates, 2);
}

TEST(CaptureThreads, NormalisationCanBeSwitchedWhileBlocksStream) {
    hideAudioDevices();
    ofxEasyFft fft;
    {
        LogCapture quiet;
        fft.setup(kN, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    }
    std::atomic<bool> done{false};
    std::thread audio(runAudioThread, std::ref(fft), std::ref(done));
    bool on = false;
    while (!done) {
        fft.setUseNormalization(on = !on);
        fft.update();
        // Either the raw run or the same run scaled to end in 1: finite, rising, never above the newest.
        const std::vector<float>& samples = fft.getAudio();
        for (int i = 1; i < kN; i++) {
            ASSERT_TRUE(std::isfinite(samples[i]) && samples[i - 1] <= samples[i]);
        }
        for (float bin : fft.getBins()) ASSERT_TRUE(std::isfinite(bin));
    }
    audio.join();
}

}  // namespace
