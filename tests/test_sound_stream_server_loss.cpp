// The sound server dies while the stream runs (scripts/with-pulse.sh gives its process id). RtAudio then
// calls back in a tight loop; the stream must stop delivering, log one error line, and shut down from
// outside the audio thread, leaving no thread behind. Runs in its own program: the server is gone after.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "log_capture.h"
#include "ofBaseSoundInput.h"
#include "ofSoundStream_rtaudio.h"
#include "ofSoundStream.h"
#include "audio_tsan.h"

namespace {

using Clock = std::chrono::steady_clock;

bool pollUntil(const std::function<bool()>& condition) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// How many of this process's threads carry the name.
int threadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) count++;
    }
    return count;
}

bool streamThreadsRunning() {
    return threadsNamed(ofRtAudioSoundStream::audioThreadName) > 0 ||
           threadsNamed(ofRtAudioSoundStream::watcherThreadName) > 0;
}

struct CountingInput : ofBaseSoundInput {
    std::atomic<long> blocks{0};
    void audioReceived(float*, int, int) override { blocks++; }
};

TEST(AudioServerLoss, StreamStopsWithOneErrorAndNothingKeepsRunning) {
    const char* pid = std::getenv("VELLOMAR_PULSE_PID");
    ASSERT_NE(pid, nullptr) << "run under scripts/with-pulse.sh";

    LogCapture log;  // before set-up: the stream's threads start after it and see it
    ofSoundStream stream;
    CountingInput input;
    ASSERT_TRUE(stream.setup(0, 1, 48000, 256, 2));
    stream.setInput(input);
    ASSERT_TRUE(pollUntil([&] { return input.blocks >= 20; }));
    ASSERT_EQ(threadsNamed(ofRtAudioSoundStream::audioThreadName), 1);
    ASSERT_EQ(threadsNamed(ofRtAudioSoundStream::watcherThreadName), 1);

    ASSERT_EQ(kill(std::atoi(pid), SIGKILL), 0);
    ASSERT_TRUE(pollUntil([&] { return !stream.isRunning(); }));
    const long blocksAtStop = input.blocks;
    // The audio thread and the watcher are gone, not spinning.
    EXPECT_TRUE(pollUntil([] { return !streamThreadsRunning(); }));

    const std::string errors = log.stderrText();
    EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: audio input lost", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(input.blocks.load(), blocksAtStop);

    stream.close();
    EXPECT_EQ(input.blocks.load(), blocksAtStop);
    EXPECT_EQ(log.stderrText(), errors);  // closing adds nothing
}

}  // namespace
