// The sound server stops answering while the stream runs (SIGSTOP on the server of
// scripts/with-pulse.sh): RtAudio's audio thread then sits in its read holding RtAudio's lock, and
// RtAudio's stop waits for that lock for as long as the server is frozen. Closing must come back anyway,
// within about a second and with one line, and when the server answers again later the audio thread
// that wakes up must touch nothing that was freed (the ThreadSanitizer build watches for that) and
// deliver nothing to the input it no longer serves.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "pulse_server.h"
#include "log_capture.h"
#include "ofBaseSoundInput.h"
#include "ofSoundStream_rtaudio.h"
#include "ofSoundStream.h"
#include "pulse_tsan_suppressions.h"

namespace {

using namespace audiotest;

struct CountingInput : ofBaseSoundInput {
    std::atomic<long> blocks{0};
    void audioReceived(float*, int, int) override { blocks++; }
};

TEST(AudioServerFreeze, CloseReturnsWithinTheTimeLimitAndTheWokenAudioThreadTouchesNothingFreed) {
    const pid_t server = serverPid();
    ASSERT_GT(server, 0) << "run under scripts/with-pulse.sh";
    ThawOnExit thaw{server};

    LogCapture log;
    CountingInput input;  // outlives the stream: it counts what a woken audio thread might still deliver
    auto stream = std::make_unique<ofSoundStream>();
    ASSERT_TRUE(stream->setup(0, 1, 48000, 256, 2));
    stream->setInput(input);
    ASSERT_TRUE(pollUntil([&] { return input.blocks >= 50; }));

    ASSERT_EQ(kill(server, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the audio thread now waits in its read
    const long blocksBeforeClose = input.blocks;

    // Closed on a thread of its own, so a close that hangs fails the test instead of stalling it.
    const auto started = Clock::now();
    std::packaged_task<void()> closing([&] { stream->close(); });
    std::future<void> closed = closing.get_future();
    std::thread closer(std::move(closing));
    const bool returned = closed.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (!returned) kill(server, SIGCONT);  // let the hung close finish so the test can end
    closer.join();
    ASSERT_TRUE(returned) << "close() waited for the frozen server";
    EXPECT_LT(seconds, 2.0);
    EXPECT_GE(seconds, 0.9) << "gave up before the time limit";
    EXPECT_FALSE(stream->isRunning());

    const std::string errors = log.stderrText();
    EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: the sound server did not answer within 1000 ms", 0), 0u)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;

    // The stream object goes, then the server answers again: the audio thread wakes, finds its stream
    // retired, and the left-behind close finishes and frees RtAudio.
    stream.reset();
    ASSERT_EQ(kill(server, SIGCONT), 0);
    EXPECT_TRUE(pollUntil([] {
        return threadsNamed(ofRtAudioSoundStream::audioThreadName) == 0;
    })) << "the woken audio thread did not end";
    EXPECT_EQ(input.blocks.load(), blocksBeforeClose);
    EXPECT_EQ(log.stderrText(), errors);  // nothing more to say
}

}  // namespace
