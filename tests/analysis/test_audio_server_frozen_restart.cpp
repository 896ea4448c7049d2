// The sound server freezes while a tone plays (the stream reports a stall), is then killed and a new one
// started, as a service manager does with a hung desktop server. The frozen server's death must still be
// noticed as a lost input, and capture must come back on the new server by itself. Runs in its own
// program: it replaces the server.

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

TEST(AudioServerFrozenRestart, AStalledInputWhoseServerIsKilledIsLostAndComesBackOnTheNewServer) {
    const pid_t firstServer = serverPid();
    ASSERT_GT(firstServer, 0) << "run under scripts/with-pulse.sh";
    ThawOnExit thaw{firstServer};

    LogCapture log;  // before set-up: the stream's threads start after it and see it
    std::optional<RestartedServer> secondServer;  // outlives the analysis, whose stream closes first
    BandAnalyzer analyzer;
    analyzer.setup();
    {
        SinePlayer tone(440, 0.5);
        ASSERT_TRUE(tone.started());
        ASSERT_TRUE(heardInBand(analyzer, 4)) << "max band value " << analyzer.getMaxBandValue();

        ASSERT_EQ(kill(firstServer, SIGSTOP), 0);
        // The bands fall to zero once the stall is noticed.
        ASSERT_TRUE(pollUntil([&] {
            analyzer.update();
            return allZero(analyzer.getBands());
        }));
        ASSERT_EQ(kill(firstServer, SIGKILL), 0);
    }

    secondServer.emplace();
    ASSERT_TRUE(secondServer->answering());
    SinePlayer tone(1000, 0.5);  // bin 341: band 9
    ASSERT_TRUE(tone.started());
    EXPECT_TRUE(heardInBand(analyzer, 9)) << "max band value " << analyzer.getMaxBandValue() << " in band "
                                          << analyzer.getLoudestBand();

    const std::string notices = log.stdoutText();
    const size_t stalled = notices.find("[warning] ofSoundStream: audio input stalled: no sound from \"Monitor of "
                                        "VirtualSink\"");
    const size_t back = notices.find("[notice ] ofSoundStream: audio input back: capturing from \"Monitor of "
                                     "VirtualSink\"");
    EXPECT_NE(stalled, std::string::npos) << notices;
    EXPECT_LT(stalled, back) << notices;
    EXPECT_EQ(notices.find("audio input back"), notices.rfind("audio input back")) << "told once: " << notices;
    const std::string errors = log.stderrText();
    EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: audio input lost", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
