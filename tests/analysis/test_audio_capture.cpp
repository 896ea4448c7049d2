// The real audio path: a private PulseAudio server (scripts/with-pulse.sh) whose default input is the
// monitor of the virtual sink "vsink". The test plays into the sink with pacat and captures through the
// kit's sound stream and the band statistics, as the program does. The server needs a second or two after
// a stream opens before blocks flow, so every check polls with a generous deadline.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BandAnalyzer.h"
#include "allocation_counter.h"
#include "file_bytes.h"
#include "ofBaseSoundInput.h"
#include "ofSoundStream.h"
#include "ofxEasyFft.h"
#include "ofxFft.h"
#include "process.h"
#include "pulse_server.h"
#include "pulse_tsan_suppressions.h"
#include "standard_streams_capture.h"
#include "temp_folder.h"

namespace {

using audiotest::pollUntil;
using audiotest::SinePlayer;

bool allZero(const std::vector<float>& values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return v == 0; });
}

TEST(AudioCapture, Sine440LandsInBandFourAndSilenceGivesZeroBands) {
    BandAnalyzer analyzer;
    analyzer.setup();
    {
        SinePlayer tone(440, 0.5);
        ASSERT_TRUE(tone.started());
        // 440 Hz is bin 150 of 8193; 32 bands over 14% of the bins are 35.84 bins wide: band 4.
        int framesInBandFour = 0;
        const bool heard = pollUntil([&] {
            analyzer.update();
            const bool loudInFour = analyzer.getMaxBandValue() > 50 && analyzer.getLoudestBand() == 4.0f;
            framesInBandFour = loudInFour ? framesInBandFour + 1 : 0;
            return framesInBandFour >= 30;
        });
        ASSERT_TRUE(heard) << "max band value " << analyzer.getMaxBandValue() << " in band "
                           << analyzer.getLoudestBand();
        const std::vector<float> bands = analyzer.getBands();
        for (int b = 0; b < 32; b++) {
            if (b < 3 || b > 5) {
                EXPECT_LT(bands[b] * 20, bands[4]) << "band " << b;
            }
        }
    }
    // The player has stopped: once the sliding window has taken in a whole window of silence every band is zero.
    // The stop itself may click and briefly move the loudest band, so the one to keep is whichever was
    // loudest in the last frame that still heard something.
    float lastHeardLoudest = analyzer.getLoudestBand();
    const bool silent = pollUntil([&] {
        analyzer.update();
        if (analyzer.getMaxBandValue() > 0) lastHeardLoudest = analyzer.getLoudestBand();
        return allZero(analyzer.getBands());
    });
    EXPECT_TRUE(silent) << "max band value " << analyzer.getMaxBandValue();
    EXPECT_EQ(analyzer.getBands().size(), 32u);
    EXPECT_EQ(analyzer.getMaxBandValue(), 0.0f);
    EXPECT_EQ(analyzer.getLoudestBand(), lastHeardLoudest);  // silence keeps the last loudest band
}

struct WatchedInput : ofBaseSoundInput {
    std::atomic<long> blocks{0};
    std::atomic<bool> closed{false};
    std::atomic<long> blocksAfterClose{0};
    std::atomic<int> wrongSize{0};
    void audioReceived(float*, int bufferSize, int nChannels) override {
        if (closed) blocksAfterClose++;
        if (bufferSize != 256 || nChannels != 1) wrongSize++;
        blocks++;
    }
};

TEST(AudioCapture, NoBlockArrivesAfterCloseReturnsAndTheStreamReopens) {
    ofSoundStream stream;
    WatchedInput input;
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        input.closed = false;
        const long before = input.blocks;
        ASSERT_TRUE(stream.setup(0, 1, 48000, 256, 2));
        stream.setInput(input);
        EXPECT_TRUE(stream.isRunning());
        ASSERT_TRUE(pollUntil([&] { return input.blocks - before >= 50; }));
        stream.close();
        input.closed = true;
        const unsigned long long ticks = stream.getTickCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // several block periods
        EXPECT_EQ(input.blocksAfterClose.load(), 0);
        EXPECT_EQ(stream.getTickCount(), ticks);
        EXPECT_FALSE(stream.isRunning());
    }
    EXPECT_EQ(input.wrongSize.load(), 0);
}

TEST(AudioCapture, StreamThatCannotOpenLogsOneErrorAndDeliversNothing) {
    struct Case {
        int channels, rate;
    };
    for (const Case& c : {Case{1, 1000000}, Case{300, 48000}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        ofSoundStream stream;
        WatchedInput input;
        std::string errors;
        {
            StandardStreamsCapture output;
            EXPECT_FALSE(stream.setup(0, c.channels, c.rate, 256, 2));
            stream.setInput(input);
            errors = output.stderrText();
        }
        EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: cannot open audio input \"Monitor of VirtualSink\": ", 0), 0u)
            << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_FALSE(stream.isRunning());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(input.blocks.load(), 0);
        stream.close();
    }
}

// The capture front end, instrumented: at the start of every block it reads how many allocations its own
// thread has made, so the difference between two blocks covers the whole audio path in between (the
// back end's loop, the kit's callback and ofxEasyFft::audioReceived).
class AllocationWatchingCapture : public ofxEasyFft {
public:
    ~AllocationWatchingCapture() override { stream.close(); }

    static constexpr long kWarmUpBlocks = 20;
    std::atomic<long> blocks{0};
    std::atomic<long> allocationsAfterWarmUp{0};

    void audioReceived(float* input, int bufferSize, int nChannels) override {
        const long block = blocks.load();
        if (block == kWarmUpBlocks) baseline = allocationsOnThisThread();
        if (block > kWarmUpBlocks) allocationsAfterWarmUp = allocationsOnThisThread() - baseline;
        ofxEasyFft::audioReceived(input, bufferSize, nChannels);
        blocks++;
    }

private:
    long baseline = 0;  // audio thread only
};

TEST(AudioCapture, AudioThreadAllocatesNothingAfterSetUp) {
    AllocationWatchingCapture capture;
    capture.setup(16384, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, 256, 48000);
    capture.setUseNormalization(true);
    SinePlayer tone(1000, 0.3);
    ASSERT_TRUE(pollUntil([&] {
        capture.update();
        return capture.blocks >= 400;
    }));
    EXPECT_EQ(capture.allocationsAfterWarmUp.load(), 0);
}

// Without a server. The audio libraries remember what they found earlier in a process, so the check runs
// in a fresh copy of this program that cannot reach any server: no PULSE_SERVER, an empty runtime folder
// and no autospawn, as on a machine with no sound set up.
TEST(NoSoundServerChild, DISABLED_SetUpLogsOneErrorAndTheBandsStayZero) {
    BandAnalyzer analyzer;
    StandardStreamsCapture output;
    analyzer.setup();
    for (int frame = 0; frame < 10; frame++) analyzer.update();
    const std::string errors = output.stderrText();
    EXPECT_EQ(output.stdoutText(), "[notice ] ofSoundStream: no audio devices found\n");
    EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: no audio input device", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(analyzer.getBands(), std::vector<float>(32, 0.0f));
    EXPECT_EQ(analyzer.getMaxBandValue(), 0.0f);
}

TEST(NoSoundServer, SetUpLogsOneErrorAndTheBandsStayZero) {
    // The sound libraries may leave files in the runtime folder: the scratch folder goes with all of them.
    TempFolder scratch;
    const std::string runtime = scratch.path("runtime"), clientConfig = scratch.path("client.conf");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    writeBytes(clientConfig, "autospawn = no\n");
    ProcessOptions options;
    options.unsetEnvironment = {"PULSE_SERVER"};
    options.setEnvironment = {"XDG_RUNTIME_DIR=" + runtime, "PULSE_CLIENTCONFIG=" + clientConfig};
    const ProcessResult child = runChildTest("NoSoundServerChild.*", options);
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test."), std::string::npos) << child.output;
}

}  // namespace
