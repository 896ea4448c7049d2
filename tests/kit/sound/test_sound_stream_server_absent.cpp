// No sound server when the stream is set up (the server of scripts/with-pulse.sh is killed first), and one
// starts later, as when the program is started before the desktop's sound server. Set-up logs one line
// and the stream keeps trying, quietly, so capture starts by itself once the server is there. Runs in its
// own program: it replaces the server.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "log_capture.h"
#include "ofSoundStream.h"
#include "pulse_server.h"
#include "pulse_tsan_suppressions.h"

namespace {

using namespace audiotest;

TEST(AudioServerAbsentAtStart, SetUpLogsOneLineAndCaptureStartsWhenAServerAppears) {
    const pid_t firstServer = serverPid();
    ASSERT_GT(firstServer, 0) << "run under scripts/with-pulse.sh";
    ASSERT_EQ(kill(firstServer, SIGKILL), 0);
    ASSERT_TRUE(pollUntil([] { return !serverAnswers(); }, std::chrono::seconds(10)));

    LogCapture log;  // before set-up: the stream's threads start after it and see it
    std::optional<RestartedServer> secondServer;  // outlives the stream, which closes first
    ofSoundStream stream;
    CountingInput input;
    stream.listDevices();
    EXPECT_FALSE(stream.setup(0, 1, 48000, 256, 2));
    stream.setInput(input);
    const std::string errors = log.stderrText();
    EXPECT_EQ(errors.rfind("[error  ] ofSoundStream: ", 0), 0u) << errors;
    EXPECT_NE(errors.find("; running without sound input, trying again every 2 s\n"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;

    secondServer.emplace();
    ASSERT_TRUE(secondServer->answering());
    EXPECT_TRUE(capturesSteadily(stream, input)) << log.all();
    EXPECT_NE(log.stdoutText().find(kCapturingFromTheVirtualSink), std::string::npos) << log.stdoutText();
    stream.close();
    EXPECT_EQ(log.stderrText(), errors) << "the tries in between are quiet";
}

}  // namespace
