// The sound server stops answering (SIGSTOP on the server of scripts/with-pulse.sh).
//
// While the stream runs: RtAudio's audio thread then sits in its read holding RtAudio's lock, and RtAudio's
// stop waits for that lock for as long as the server is frozen. Closing must come back anyway, within
// about a second and with one line, and when the server answers again later the audio thread that wakes
// up must touch nothing that was freed (the ThreadSanitizer build watches for that) and deliver nothing to
// the input it no longer serves.
//
// Before the stream starts: RtAudio would wait about a minute to list the devices and half a minute more
// to open one. Listing and set-up must come back within about a second, with one line, and capture must
// start by itself once the server answers, its devices listed first; meanwhile no more than one
// connection waits in the server's listen queue.
//
// For longer than the server's listen queue would last if each look at it opened a new connection: the
// stream stalls, is not lost, never has more than one connection waiting in the queue, and captures again
// once the server goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "log_capture.h"
#include "process.h"
#include "ofSoundStream.h"
#include "ofSoundStreamLimits_rtaudio.h"
#include "pulse_server.h"
#include "pulse_tsan_suppressions.h"

namespace {

using namespace audiotest;

// Runs `steps` on a thread of its own, so steps that hang fail the test instead of stalling it; the server
// is let go on when they do, so they can end. The seconds they took, or a negative number when they hung.
double secondsTaken(pid_t server, const std::function<void()>& steps) {
    const auto started = Clock::now();
    std::packaged_task<void()> task(steps);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    const bool returned = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (!returned) kill(server, SIGCONT);
    runner.join();
    return returned ? seconds : -1;
}

// Connections waiting in the listen queue of the server's socket (ss gives a listening socket's queue
// length as its receive queue); -1 when the socket is not found.
int connectionsWaiting() {
    const char* server = std::getenv("PULSE_SERVER");
    if (server == nullptr) return -1;
    std::string path = server;
    if (path.rfind("unix:", 0) == 0) path.erase(0, 5);
    std::istringstream lines(runProcess({"ss", "-xlnH"}).output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string netid, state, local;
        int receiveQueue = -1, sendQueue = -1;
        if (fields >> netid >> state >> receiveQueue >> sendQueue >> local && local == path) return receiveQueue;
    }
    return -1;
}

// The most connections seen waiting in that queue, looking every 100 ms for `span`.
int mostConnectionsWaiting(std::chrono::seconds span) {
    int most = 0;
    for (const auto end = Clock::now() + span; Clock::now() < end;) {
        most = std::max(most, connectionsWaiting());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return most;
}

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

    ASSERT_TRUE(stopServer(server)) << "the server did not stop";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the audio thread now waits in its read
    const long blocksBeforeClose = input.blocks;

    const double seconds = secondsTaken(server, [&] { stream->close(); });
    ASSERT_GE(seconds, 0.0) << "close() waited for the frozen server";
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
        return threadsNamed(ofRtAudioStreamLimits::audioThreadName) == 0;
    })) << "the woken audio thread did not end";
    EXPECT_EQ(input.blocks.load(), blocksBeforeClose);
    EXPECT_EQ(log.stderrText(), errors);  // nothing more to say
}

TEST(AudioServerFreeze, AtStartListingAndSetUpReturnWithinTheTimeLimitAndCaptureStartsWhenTheServerAnswers) {
    const pid_t server = serverPid();
    ASSERT_GT(server, 0) << "run under scripts/with-pulse.sh";
    ThawOnExit thaw{server};

    LogCapture log;
    CountingInput input;
    ofSoundStream stream;
    ASSERT_TRUE(stopServer(server)) << "the server did not stop";
    bool setUp = true;
    const double seconds = secondsTaken(server, [&] {
        stream.listDevices();
        setUp = stream.setup(0, 1, 48000, 256, 2);
        stream.setInput(input);
    });
    ASSERT_GE(seconds, 0.0) << "listing or set-up waited for the frozen server";
    EXPECT_LT(seconds, 2.0);
    EXPECT_FALSE(setUp);
    const std::string warning =
        "[warning] ofSoundStream: the sound server did not answer within 1000 ms (listing the devices); capture "
        "starts when it does\n";
    EXPECT_EQ(log.stdoutText(), warning);

    // Asked again and again while it stays stopped, through one connection at a time.
    const int mostWaiting = mostConnectionsWaiting(std::chrono::seconds(5));
    EXPECT_LE(mostWaiting, 1) << "connections left waiting for the stopped server";
    EXPECT_TRUE(processStopped(server)) << "something else let the server go on";
    EXPECT_FALSE(stream.isRunning());
    EXPECT_EQ(input.blocks.load(), 0);

    ASSERT_EQ(kill(server, SIGCONT), 0);
    EXPECT_TRUE(capturesSteadily(stream, input));
    const std::string notices = log.stdoutText();
    const size_t listed = notices.find("[notice ] ofSoundStream: Pulse device 0: \"Monitor of VirtualSink\"");
    const size_t capturing = notices.find("[notice ] ofSoundStream: capturing from \"Monitor of VirtualSink\"");
    EXPECT_EQ(notices.rfind(warning, 0), 0u) << notices;
    EXPECT_NE(listed, std::string::npos) << notices;
    EXPECT_NE(capturing, std::string::npos) << notices;
    EXPECT_LT(listed, capturing) << notices;
    stream.close();
    EXPECT_EQ(log.stderrText(), "");
}

TEST(AudioServerFreeze, AServerStoppedForSixSecondsStallsTheInputWithoutLosingItAndItsQueueNeverFills) {
    const pid_t server = serverPid();
    ASSERT_GT(server, 0) << "run under scripts/with-pulse.sh";
    ThawOnExit thaw{server};
    ASSERT_EQ(connectionsWaiting(), 0);

    LogCapture log;
    CountingInput input;
    ofSoundStream stream;
    ASSERT_TRUE(stream.setup(0, 1, 48000, 256, 2));
    stream.setInput(input);
    ASSERT_TRUE(capturesSteadily(stream, input));

    ASSERT_TRUE(stopServer(server)) << "the server did not stop";
    const int mostWaiting = mostConnectionsWaiting(std::chrono::seconds(6));
    EXPECT_TRUE(processStopped(server)) << "something else let the server go on";
    EXPECT_FALSE(stream.isRunning());
    EXPECT_LE(mostWaiting, 1) << "connections left waiting for the stopped server";
    ASSERT_EQ(kill(server, SIGCONT), 0);

    EXPECT_TRUE(capturesSteadily(stream, input, input.blocks)) << log.all();
    stream.close();
    const std::string notices = log.stdoutText();
    const size_t stalled = notices.find("[warning] ofSoundStream: audio input stalled: no sound from \"Monitor of "
                                        "VirtualSink\" for 500 ms; waiting for it\n");
    const size_t back = notices.find(kBackOnTheVirtualSink);
    EXPECT_NE(stalled, std::string::npos) << notices;
    EXPECT_NE(back, std::string::npos) << notices;
    EXPECT_LT(stalled, back) << notices;
    EXPECT_EQ(log.stderrText(), "") << "a stopped server is not a lost input";
}

}  // namespace
