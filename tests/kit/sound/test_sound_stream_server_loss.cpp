// The sound server dies while the stream runs (scripts/with-pulse.sh gives its process id). RtAudio then
// calls back in a tight loop; the stream must stop delivering, log one error line, and shut the lost stream
// down from outside the audio thread. Its watcher stays to open the input again once a server is back,
// quietly; closing the stream leaves no thread behind. Runs in its own program: the server is gone after.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "log_capture.h"
#include "ofSoundStream.h"
#include "ofSoundStreamLimits_rtaudio.h"
#include "pulse_server.h"
#include "pulse_tsan_suppressions.h"

namespace {

using namespace audiotest;

bool streamThreadsRunning() {
    return threadsNamed(ofRtAudioStreamLimits::audioThreadName) > 0 ||
           threadsNamed(ofRtAudioStreamLimits::watcherThreadName) > 0 ||
           threadsNamed(ofRtAudioStreamLimits::closerThreadName) > 0;
}

TEST(AudioServerLoss, StreamStopsWithOneErrorAndNothingKeepsRunning) {
    const char* pid = std::getenv("VELLOMAR_PULSE_PID");
    ASSERT_NE(pid, nullptr) << "run under scripts/with-pulse.sh";

    LogCapture log;  // before set-up: the stream's threads start after it and see it
    ofSoundStream stream;
    CountingInput input;
    ASSERT_TRUE(stream.setup(0, 1, 48000, 256, 2));
    stream.setInput(input);
    ASSERT_TRUE(pollUntil([&] { return input.blocks >= 20; }));
    ASSERT_EQ(threadsNamed(ofRtAudioStreamLimits::audioThreadName), 1);
    ASSERT_EQ(threadsNamed(ofRtAudioStreamLimits::watcherThreadName), 1);

    ASSERT_EQ(kill(std::atoi(pid), SIGKILL), 0);
    ASSERT_TRUE(pollUntil([&] { return !stream.isRunning(); }));
    const long blocksAtStop = input.blocks;
    // The audio thread is gone, not spinning; the watcher waits to try again.
    EXPECT_TRUE(pollUntil([] {
        return threadsNamed(ofRtAudioStreamLimits::audioThreadName) == 0 &&
               threadsNamed(ofRtAudioStreamLimits::closerThreadName) == 0;
    }));
    EXPECT_EQ(threadsNamed(ofRtAudioStreamLimits::watcherThreadName), 1);

    // Several tries later: still the one line, no block, no thread spinning.
    std::this_thread::sleep_for(3 * ofRtAudioStreamLimits::reopenInterval);
    const std::string errors = log.stderrText();
    EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: audio input lost", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(log.stdoutText().find("audio input back"), std::string::npos) << "no server came back";
    EXPECT_EQ(input.blocks.load(), blocksAtStop);
    EXPECT_FALSE(stream.isRunning());
    EXPECT_EQ(threadsNamed(ofRtAudioStreamLimits::audioThreadName), 0);

    stream.close();
    EXPECT_FALSE(streamThreadsRunning());
    EXPECT_EQ(input.blocks.load(), blocksAtStop);
    EXPECT_EQ(log.stderrText(), errors);  // closing adds nothing
}

}  // namespace
