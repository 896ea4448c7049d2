// The sound server dies while the stream's reader is behind (each block takes longer to handle than to
// record, so the server hands over more than a block at a time and the reader holds part of it between
// reads). Tearing the dead connection down then can leave libpulse's reading thread blocked for good
// instead of failing; the stream must still count the input as lost, and capture from a new server once
// one is started. Runs in its own program: it replaces the server.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "log_capture.h"
#include "ofSoundStream.h"
#include "pulse_server.h"
#include "pulse_tsan_suppressions.h"

namespace {

using namespace audiotest;

// Counts blocks, taking its time over each while `slow` holds.
struct LaggingInput : ofBaseSoundInput {
    std::atomic<long> blocks{0};
    std::atomic<bool> slow{true};
    void audioReceived(float*, int, int) override {
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        blocks++;
    }
};

TEST(AudioServerLossWhileBehind, TheInputIsLostAndComesBackOnANewServer) {
    const pid_t firstServer = serverPid();
    ASSERT_GT(firstServer, 0) << "run under scripts/with-pulse.sh";

    LogCapture log;  // before set-up: the stream's threads start after it and see it
    std::optional<RestartedServer> secondServer;  // outlives the stream, which closes first
    {
        ofSoundStream stream;
        LaggingInput input;
        ASSERT_TRUE(stream.setup(0, 1, 48000, 256, 2));
        stream.setInput(input);
        ASSERT_TRUE(pollUntil([&] { return input.blocks >= 40; }));

        ASSERT_EQ(kill(firstServer, SIGKILL), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input.slow = false;

        secondServer.emplace();
        ASSERT_TRUE(secondServer->answering());
        const long blocksBefore = input.blocks;
        EXPECT_TRUE(pollUntil([&] { return input.blocks >= blocksBefore + 200 && stream.isRunning(); }))
            << "capture did not come back: " << input.blocks - blocksBefore << " blocks";
        stream.close();
    }
    const std::string errors = log.stderrText();
    EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: audio input lost", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    const std::string notices = log.stdoutText();
    EXPECT_NE(notices.find("[notice ] ofSoundStream: audio input back: capturing from \"Monitor of VirtualSink\""),
              std::string::npos)
        << notices;
}

}  // namespace
