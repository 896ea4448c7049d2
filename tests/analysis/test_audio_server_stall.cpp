// The sound server stops answering while a tone plays (SIGSTOP on the server of scripts/with-pulse.sh) and
// answers again later. No error reaches the stream: RtAudio's audio thread just waits in its read. Through
// the band statistics, as the program sees it: the bands fall to zero soon after the blocks stop (the last
// captured window is not analysed again and again, so no slice grows from it), stay zero while the server
// is frozen, and follow the tone again once it answers.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "BandAnalyzer.h"
#include "band_listening.h"
#include "log_capture.h"
#include "ofSoundStreamLimits_rtaudio.h"
#include "pulse_tsan_suppressions.h"

namespace {

using namespace audiotest;

TEST(AudioServerStall, BandsFallToZeroWhileTheServerIsFrozenAndFollowTheToneWhenItAnswers) {
    const pid_t server = serverPid();
    ASSERT_GT(server, 0) << "run under scripts/with-pulse.sh";
    ThawOnExit thaw{server};

    LogCapture log;  // before set-up: the stream's threads start after it and see it
    BandAnalyzer analyzer;
    analyzer.setup();
    SinePlayer tone(440, 0.5);
    ASSERT_TRUE(tone.started());
    ASSERT_TRUE(heardInBand(analyzer, 4)) << "max band value " << analyzer.getMaxBandValue();

    ASSERT_TRUE(stopServer(server)) << "the server did not stop";
    const auto frozen = Clock::now();
    const bool silent = pollUntil(
        [&] {
            analyzer.update();
            return allZero(analyzer.getBands());
        },
        std::chrono::seconds(5));
    const double seconds = std::chrono::duration<double>(Clock::now() - frozen).count();
    RecordProperty("seconds_from_freeze_to_zero_bands", std::to_string(seconds));
    ASSERT_TRUE(silent) << "the bands kept the last window: max band value " << analyzer.getMaxBandValue()
                        << " in band " << analyzer.getLoudestBand();
    // The stall limit, and a frame or two.
    EXPECT_LT(seconds, 1.5);
    EXPECT_GE(seconds, 0.9 * ofRtAudioStreamLimits::stallTimeLimit.count() / 1000.0);

    // And they stay zero while the server is frozen.
    for (int frame = 0; frame < 60; frame++) {
        analyzer.update();
        ASSERT_EQ(analyzer.getMaxBandValue(), 0.0f) << "frame " << frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }

    ASSERT_EQ(kill(server, SIGCONT), 0);
    EXPECT_TRUE(heardInBand(analyzer, 4, std::chrono::seconds(15)))
        << "max band value " << analyzer.getMaxBandValue() << " in band " << analyzer.getLoudestBand();

    const std::string notices = log.stdoutText();
    const size_t stalled = notices.find("[warning] ofSoundStream: audio input stalled: no sound from \"Monitor of "
                                        "VirtualSink\" for 500 ms");
    const size_t back = notices.find("[notice ] ofSoundStream: audio input back: capturing from \"Monitor of "
                                     "VirtualSink\"");
    EXPECT_NE(stalled, std::string::npos) << notices;
    EXPECT_EQ(notices.find("stalled"), notices.rfind("stalled")) << "told once: " << notices;
    EXPECT_NE(back, std::string::npos) << notices;
    EXPECT_LT(stalled, back) << notices;
    EXPECT_EQ(log.stderrText(), "") << "a stall is no error";
}

}  // namespace
