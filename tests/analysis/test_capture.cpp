// Capture front end (ofxEasyFft) and the kit's sound input without a device: blocks are fed by hand
// through the kit's audio-in entry, as the audio thread would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio_devices.h"
#include "fft_reference.h"
#include "log_capture.h"
#include "ofBaseSoundInput.h"
#include "ofSoundStream.h"
#include "ofxEasyFft.h"
#include "ofxFft.h"
#include "standard_streams_capture.h"

namespace {

// kN is the transform size and the length of the sliding window, so the spectrum has kN / 2 + 1 =
// 8193 bins. kBlock is the block length, and 16384 / 256 = 64 blocks fill the window exactly.
constexpr int kN = 16384;
constexpr int kBlock = 256;

// Walks the text one newline-terminated line at a time and counts the lines that start with the
// prefix. A last line without a newline still counts, a trailing newline adds no empty line, and
// empty text gives 0.
int countLines(const std::string& text, const std::string& prefix) {
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, prefix.size(), prefix) == 0) count++;
        start = end + 1;
    }
    return count;
}

// Consecutive values from first, for example ramp(3, 7) gives 7, 8, 9. Starting a later ramp where
// the last one ended lets several blocks join into one unbroken count.
std::vector<float> ramp(size_t count, float first) {
    std::vector<float> values(count);
    for (size_t i = 0; i < count; i++) values[i] = first + float(i);
    return values;
}

// The kit's entry point for a captured block (one channel).
void deliver(ofxEasyFft& fft, std::vector<float>& block) {
    fft.audioIn(block.data(), int(block.size()), 1, 0, 0);
}

class CaptureTest : public ::testing::Test {
protected:
    // Every fixture test runs with the devices hidden, so set-up takes the no-device path checked
    // further down.
    void SetUp() override { hideAudioDevices(); }

    // The program's configuration with normalisation off, so the analysed samples are the sliding window.
    void setUpRaw(int n = kN, int m = kBlock) {
        // Swallows what set-up logs without a device, which is a notice and an error line.
        LogCapture quiet;
        fft.setup(n, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, m, 48000);
        fft.setUseNormalization(false);
    }

    ofxEasyFft fft;
};

TEST_F(CaptureTest, RingBufferHoldsTheNewestSamplesOldestFirst) {
    setUpRaw();
    std::vector<float> first = ramp(kBlock, 1);
    deliver(fft, first);
    fft.update();
    const std::vector<float>& audio = fft.getAudio();
    ASSERT_EQ(audio.size(), size_t(kN));
    EXPECT_TRUE(std::all_of(audio.begin(), audio.end() - kBlock, [](float v) { return v == 0; }));
    EXPECT_TRUE(std::equal(first.begin(), first.end(), audio.end() - kBlock));

    // 63 more blocks, continuing the count, between two updates: the update sees the sliding window as it
    // stood after the last of them, exactly the last 64 blocks in arrival order.
    for (int b = 1; b < 64; b++) {
        // Block b continues the count: b = 1 gives 257..512, and b = 63 ends on 64 * 256 = 16384.
        // The window then equals ramp(kN, 1).
        std::vector<float> block = ramp(kBlock, float(1 + b * kBlock));
        deliver(fft, block);
    }
    fft.update();
    EXPECT_EQ(fft.getAudio(), ramp(kN, 1));
}

TEST_F(CaptureTest, BlockOfAtLeastNSamplesReplacesTheRingWithItsNewest) {
    // Each size is at least kN, so the older block at -1000 is pushed out entirely. For 3 * kN the
    // window holds 2 * kN + 1 .. 3 * kN.
    for (size_t blockSize : {size_t(kN), size_t(kN) + 100, size_t(3 * kN)}) {
        SCOPED_TRACE(blockSize);
        ofxEasyFft capture;
        {
            LogCapture quiet;
            capture.setup(kN, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
        }
        capture.setUseNormalization(false);
        std::vector<float> older = ramp(kBlock, -1000);
        deliver(capture, older);
        std::vector<float> block = ramp(blockSize, 1);
        deliver(capture, block);
        capture.update();
        EXPECT_EQ(capture.getAudio(), std::vector<float>(block.end() - kN, block.end()));
    }
}

TEST_F(CaptureTest, UpdateBeforeAnyBlockGivesAllZeroBins) {
    // With normalisation on, an all-zero window must still give zeros, not a division by a zero
    // peak.
    for (bool normalization : {false, true}) {
        SCOPED_TRACE(normalization);
        ofxEasyFft capture;
        {
            LogCapture quiet;
            capture.setup(kN, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
        }
        capture.setUseNormalization(normalization);
        capture.update();
        EXPECT_EQ(capture.getBins(), std::vector<float>(8193, 0.0f));
        EXPECT_EQ(capture.getAudio(), std::vector<float>(kN, 0.0f));
    }
}

TEST(CaptureNormalize, ScalesTheLargestMagnitudeToOneOnlyWhenOn) {
    struct Case {
        bool on;
        std::vector<float> in, out;
    };
    // Each sample is divided by the largest magnitude. In the first case that is 2, so 0.5 becomes
    // 0.25 and -2 becomes -1. In the second it is 0.5, so -0.5 becomes -1. All-zero and empty
    // inputs stay as they are, and with the flag off nothing changes.
    const Case cases[] = {
        {true, {0.5f, -2, 1}, {0.25f, -1, 0.5f}},
        {true, {-0.5f, 0.25f}, {-1, 0.5f}},
        {true, {0, 0, 0}, {0, 0, 0}},
        {true, {}, {}},
        {false, {0.5f, -2, 1}, {0.5f, -2, 1}},
    };
    ofxEasyFft fft;  // normalisation is on after construction
    for (const Case& c : cases) {
        fft.setUseNormalization(c.on);
        std::vector<float> values = c.in;
        fft.normalize(values);
        EXPECT_EQ(values, c.out);
    }
}

TEST_F(CaptureTest, NormalisingScalesTheHandOverCopyButNeverTheRing) {
    setUpRaw();
    fft.setUseNormalization(true);
    // Every sample is -4, so the peak magnitude is 4 and the newest sample becomes -4 / 4 = -1.
    std::vector<float> loud(kBlock, -4.0f);
    deliver(fft, loud);
    fft.update();
    EXPECT_EQ(fft.getAudio().back(), -1.0f);

    // The next block is quieter: the loud samples, still unscaled in the sliding window, set the scale again.
    std::vector<float> quiet(kBlock, 2.0f);
    deliver(fft, quiet);
    fft.update();
    const std::vector<float>& audio = fft.getAudio();
    // The loud block now sits one block further back and still holds -4. The scale stays 4, so 2
    // becomes 0.5. Had the window itself been scaled, the peak would be 2 and these would read
    // -0.5 and 1.
    EXPECT_EQ(audio[kN - 2 * kBlock], -1.0f);
    EXPECT_EQ(audio.back(), 0.5f);
}

TEST_F(CaptureTest, SpectrumOfASineMatchesADirectTransform) {
    setUpRaw();
    // 440 Hz at 48 kHz, amplitude 0.5, in the program's 256-frame blocks: its peak falls in bin 150.
    const double pi = std::acos(-1.0);
    std::vector<float> signal(kN);
    for (int t = 0; t < kN; t++) signal[t] = float(0.5 * std::sin(2 * pi * 440.0 * t / 48000.0));
    // The 64 blocks deliver exactly kN samples, so the window equals the signal with no zero
    // padding.
    for (int b = 0; b < kN / kBlock; b++) {
        std::vector<float> block(signal.begin() + b * kBlock, signal.begin() + (b + 1) * kBlock);
        deliver(fft, block);
    }
    fft.update();
    const std::vector<float>& bins = fft.getBins();
    ASSERT_EQ(bins.size(), size_t(8193));
    EXPECT_EQ(std::max_element(bins.begin(), bins.end()) - bins.begin(), 150);

    const std::vector<double> window = referenceWindow(OF_FFT_WINDOW_HAMMING, kN);
    double windowSum = 0;
    for (double w : window) windowSum += w;
    for (int k : {0, 100, 148, 149, 150, 151, 152, 400, 4000}) {
        // A direct windowed DFT scaled by 2 over the window's sum, so a sine's peak bin reads
        // close to its amplitude. The tolerance is 1e-4 absolute plus 0.1 percent relative.
        const double expected = 2.0 / windowSum * std::abs(directDft(signal, window, k));
        EXPECT_NEAR(bins[k], expected, 1e-4 + 1e-3 * expected) << "bin " << k;
    }
}

TEST_F(CaptureTest, AudioReceivedEventFeedsTheRing) {
    setUpRaw();
    std::vector<float> block = ramp(kBlock, 7);
    ofAudioEventArgs event;
    event.buffer = block.data();
    event.bufferSize = kBlock;
    event.nChannels = 1;
    // The event form carries buffer, size and channel count, and lands in the same window as
    // deliver.
    fft.audioReceivedEvent(event);
    fft.update();
    EXPECT_TRUE(std::equal(block.begin(), block.end(), fft.getAudio().end() - kBlock));
}

TEST_F(CaptureTest, SetUpReportsAnFftSmallerThanTheBlockOnce) {
    struct Case {
        int n, m, fatalLines;
    };
    // Equal sizes and a larger transform log nothing fatal. A 128-point transform with 256-frame
    // blocks logs exactly one fatal line naming both sizes.
    for (const Case& c : {Case{256, 256, 0}, Case{16384, 256, 0}, Case{128, 256, 1}}) {
        SCOPED_TRACE(c.n);
        ofxEasyFft capture;
        LogCapture log;
        capture.setup(c.n, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, c.m, 48000);
        EXPECT_EQ(countLines(log.stderrText(), "[fatal  ] "), c.fatalLines);
        if (c.fatalLines) {
            EXPECT_NE(log.stderrText().find("128"), std::string::npos);
            EXPECT_NE(log.stderrText().find("256"), std::string::npos);
        }
        // It carries on: the sliding window holds N samples and a whole block keeps its newest N.
        capture.setUseNormalization(false);
        std::vector<float> block = ramp(size_t(c.m), 1);
        deliver(capture, block);
        capture.update();
        // For n = 128 only the block's last 128 samples (129..256) fit, so only those are
        // compared. The bin counts are 129, 8193 and 65.
        const size_t kept = size_t(std::min(c.n, c.m));
        EXPECT_TRUE(std::equal(block.end() - kept, block.end(), capture.getAudio().end() - kept));
        EXPECT_EQ(capture.getBins().size(), size_t(c.n / 2 + 1));
    }
}

TEST_F(CaptureTest, WithoutAnyDeviceSetUpLogsOneErrorAndCarriesOn) {
    StandardStreamsCapture output;  // at descriptor level: the audio libraries' own printing shows too
    fft.setup(kN, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, kBlock, 48000);
    // Without devices the only stdout line is this notice.
    EXPECT_EQ(output.stdoutText(), "[notice ] ofSoundStream: no audio devices found\n");
    const std::string errors = output.stderrText();
    // rfind from position 0 tests the stderr text as a prefix, and the newline count below allows
    // just that one error line.
    EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: no audio input device", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    fft.update();
    EXPECT_EQ(fft.getBins(), std::vector<float>(8193, 0.0f));
}

TEST_F(CaptureTest, UnknownFftKindLogsAndLeavesTheSpectrumZero) {
    LogCapture log;
    // 7 is not one of the transform kinds. Set-up logs an error, and a nonzero block afterwards
    // still leaves every bin at zero.
    fft.setup(kN, OF_FFT_WINDOW_HAMMING, 7, kBlock, 48000);
    EXPECT_NE(log.stderrText().find("[error  ] ofxEasyFft: "), std::string::npos) << log.all();
    std::vector<float> block(kBlock, 0.5f);
    deliver(fft, block);
    fft.update();
    EXPECT_EQ(fft.getBins(), std::vector<float>(8193, 0.0f));
}

// ---- the kit's sound input ----

struct BlockCounter : ofBaseSoundInput {
    // Counts calls of audioReceived and keeps the size of the latest one, ignoring the samples.
    int blocks = 0;
    int lastSize = 0;
    void audioReceived(float*, int bufferSize, int) override {
        blocks++;
        lastSize = bufferSize;
    }
};

TEST(SoundInput, EveryAudioInFormEndsInAudioReceived) {
    BlockCounter counter;
    std::vector<float> block(64, 0.0f);
    ofBaseSoundInput& input = counter;
    // The five-argument and three-argument audioIn forms each reach audioReceived once. The last
    // size of 32 shows the second call passed its own size through.
    input.audioIn(block.data(), 64, 1, 0, 0);
    input.audioIn(block.data(), 32, 1);
    EXPECT_EQ(counter.blocks, 2);
    EXPECT_EQ(counter.lastSize, 32);
}

TEST(SoundInput, StreamWithoutADeviceFailsCleanlyAndCanBeClosedAnyTime) {
    hideAudioDevices();
    struct Case {
        int inputs, rate, frames;
    };
    // A valid request, no inputs, a zero rate and a negative frame count. Without devices every
    // one of them must fail set-up.
    for (const Case& c : {Case{1, 48000, 256}, Case{0, 48000, 256}, Case{1, 0, 256}, Case{1, 48000, -1}}) {
        SCOPED_TRACE(c.inputs);
        BlockCounter counter;
        ofSoundStream stream;
        LogCapture log;
        // Closing before set-up must be harmless.
        stream.close();  // before set-up: nothing to do
        EXPECT_FALSE(stream.setup(0, c.inputs, c.rate, c.frames, 2));
        stream.setInput(counter);
        // Each failed set-up logs exactly one ofSoundStream error line.
        EXPECT_EQ(countLines(log.stderrText(), "[error  ] ofSoundStream: "), 1) << log.all();
        EXPECT_FALSE(stream.isRunning());
        // Closing twice after a failure must also be harmless.
        stream.close();
        stream.close();
        // The stream never ticked, and the input attached after the failure never received a
        // block.
        EXPECT_EQ(stream.getTickCount(), 0u);
        EXPECT_EQ(counter.blocks, 0);
    }
}

TEST(SoundInput, ListDevicesSaysSoWhenThereAreNone) {
    hideAudioDevices();
    ofSoundStream stream;
    LogCapture log;
    // Listing with no devices writes only the notice to stdout and leaves stderr empty.
    stream.listDevices();
    EXPECT_EQ(log.stdoutText(), "[notice ] ofSoundStream: no audio devices found\n");
    EXPECT_EQ(log.stderrText(), "");
}

}  // namespace
