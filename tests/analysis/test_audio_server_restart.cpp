// The sound server dies while a tone plays and comes back later, as a desktop's PulseAudio or PipeWire
// does on a restart. Through the band statistics, as the program sees it: from the loss on the bands are
// zero (the last captured window is not analysed again and again), and once the server is back capture
// resumes by itself and the bands follow a new tone. Runs in its own program: it replaces the server.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "BandAnalyzer.h"
#include "band_listening.h"
#include "log_capture.h"
#include "pulse_server.h"
#include "pulse_tsan_suppressions.h"

namespace {

using namespace audiotest;

int countLines(const std::string& text, const std::string& needle) {
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) count++;
    return count;
}

TEST(AudioServerRestart, BandsFallToZeroWhenTheServerDiesAndFollowATuneWhenItIsBack) {
    const pid_t firstServer = serverPid();
    ASSERT_GT(firstServer, 0) << "run under scripts/with-pulse.sh";

    LogCapture log;  // before set-up: the stream's threads start after it and see it
    std::optional<RestartedServer> secondServer;  // outlives the analysis, whose stream closes first
    BandAnalyzer analyzer;
    analyzer.setup();
    {
        SinePlayer tone(440, 0.5);
        ASSERT_TRUE(tone.started());
        ASSERT_TRUE(heardInBand(analyzer, 4)) << "max band value " << analyzer.getMaxBandValue();

        ASSERT_EQ(kill(firstServer, SIGKILL), 0);  // while the tone plays
        const bool silent = pollUntil([&] {
            analyzer.update();
            return allZero(analyzer.getBands());
        });
        ASSERT_TRUE(silent) << "the bands kept the last window: max band value " << analyzer.getMaxBandValue()
                            << " in band " << analyzer.getLoudestBand();
    }
    // And they stay zero while the server is away: no slice could grow.
    for (int frame = 0; frame < 60; frame++) {
        analyzer.update();
        ASSERT_EQ(analyzer.getMaxBandValue(), 0.0f) << "frame " << frame;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }

    secondServer.emplace();
    ASSERT_TRUE(secondServer->answering());
    SinePlayer tone(1000, 0.5);  // bin 341: band 9
    ASSERT_TRUE(tone.started());
    EXPECT_TRUE(heardInBand(analyzer, 9)) << "max band value " << analyzer.getMaxBandValue() << " in band "
                                          << analyzer.getLoudestBand();

    const std::string errors = log.stderrText(), notices = log.stdoutText();
    EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: audio input lost", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(countLines(notices, "[notice ] ofSoundStream: audio input back: capturing from \"Monitor of VirtualSink\""),
              1)
        << notices;
}

}  // namespace
