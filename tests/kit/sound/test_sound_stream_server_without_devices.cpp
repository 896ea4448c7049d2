// A sound server that runs but has no sink and no source (the private server of scripts/with-pulse.sh with
// its virtual sink unloaded, like a server started with nothing but its socket): it names no default
// device, and RtAudio 5.2 reads through that missing name when it lists the devices. Listing, set-up and
// the retries after a lost input must leave it alone: no crash, one line each time the input goes, no
// blocks, and capture starts by itself once the server has a device again.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "log_capture.h"
#include "ofSoundStream.h"
#include "ofSoundStreamLimits_rtaudio.h"
#include "process.h"
#include "pulse_server.h"
#include "pulse_tsan_suppressions.h"

namespace {

using namespace audiotest;

bool removeTheSink() { return runShell("pactl unload-module module-null-sink").exitCode == 0; }

bool serverNamesNoDefaults() {
    const std::string info = runProcess({"pactl", "info"}).output;
    return info.find("\nDefault Sink: (null)\n") != std::string::npos &&
           info.find("\nDefault Source: (null)\n") != std::string::npos;
}

TEST(AudioServerWithoutDevices, NothingCrashesAndCaptureStartsWhenTheServerHasADevice) {
    ASSERT_GT(serverPid(), 0) << "run under scripts/with-pulse.sh";
    ASSERT_TRUE(removeTheSink());
    ASSERT_TRUE(serverNamesNoDefaults());

    LogCapture log;  // before set-up: the stream's threads start after it and see it
    ofSoundStream stream;
    CountingInput input;
    stream.listDevices();
    EXPECT_FALSE(stream.setup(0, 1, 48000, 256, 2));
    stream.setInput(input);
    EXPECT_EQ(log.stdoutText(), "[notice ] ofSoundStream: no audio devices found\n");
    const std::string firstError = log.stderrText();
    EXPECT_EQ(firstError, "[error  ] ofSoundStream: the sound server has no audio devices; running without sound input, "
                          "trying again every 2 s\n");

    // Tried again and again, quietly.
    std::this_thread::sleep_for(2 * ofRtAudioStreamLimits::reopenInterval + std::chrono::milliseconds(500));
    EXPECT_FALSE(stream.isRunning());
    EXPECT_EQ(input.blocks.load(), 0);
    EXPECT_EQ(log.stderrText(), firstError);

    ASSERT_TRUE(loadTheVirtualSink());
    EXPECT_TRUE(capturesSteadily(stream, input)) << log.all();
    EXPECT_NE(log.stdoutText().find(kCapturingFromTheVirtualSink), std::string::npos) << log.stdoutText();

    // Lost while it runs: the tries to open it again meet the server without devices.
    ASSERT_TRUE(removeTheSink());
    ASSERT_TRUE(pollUntil([&] { return !stream.isRunning(); }, std::chrono::seconds(10)));
    std::this_thread::sleep_for(2 * ofRtAudioStreamLimits::reopenInterval + std::chrono::milliseconds(500));
    const std::string errors = log.stderrText();
    EXPECT_EQ(errors.find("[error  ] ofSoundStream: audio input lost", firstError.size()), firstError.size())
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
    EXPECT_FALSE(stream.isRunning());

    ASSERT_TRUE(loadTheVirtualSink());
    EXPECT_TRUE(capturesSteadily(stream, input, input.blocks)) << log.all();
    EXPECT_NE(log.stdoutText().find(kBackOnTheVirtualSink), std::string::npos) << log.stdoutText();
    stream.close();
    EXPECT_EQ(log.stderrText(), errors);
}

}  // namespace
