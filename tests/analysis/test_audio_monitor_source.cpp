// The README's lines on capturing what is playing, followed word for word against the private server of
// scripts/with-pulse.sh: a second virtual sink "music" stands beside "vsink", whose monitor stays the
// server's default source, and only "music" carries a tone. Each way the README gives, with <sink> named
// "music", must make the band statistics hear the tone, in a fresh process as a user's run would be (the
// run command itself builds the program, so the process started in its place is this test's own child).

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "BandAnalyzer.h"
#include "file_bytes.h"
#include "process.h"
#include "pulse_server.h"
#include "pulse_tsan_suppressions.h"

#ifndef VELLOMAR_README
#error "VELLOMAR_README must name the README"
#endif

namespace {

using namespace audiotest;

const std::string kForOneRun = "PULSE_SOURCE=<sink>.monitor bash scripts/run.sh";
const std::string kForEveryProgram = "pactl set-default-source <sink>.monitor";
const std::string kRunCommand = "bash scripts/run.sh";

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// The child run: the program's analysis hears the 1000 Hz tone (bin 341: band 9) as the loudest band.
TEST(MonitorSourceChild, DISABLED_BandsHearTheTone) {
    BandAnalyzer analyzer;
    analyzer.setup();
    int frames = 0;
    const bool heard = pollUntil(
        [&] {
            analyzer.update();
            frames = analyzer.getMaxBandValue() > 50 && analyzer.getLoudestBand() == 9.0f ? frames + 1 : 0;
            return frames >= 30;
        },
        std::chrono::seconds(15));
    EXPECT_TRUE(heard) << "max band value " << analyzer.getMaxBandValue() << " in band "
                       << analyzer.getLoudestBand();
}

TEST(MonitorSource, TheReadmesWaysPointTheProgramAtWhatIsPlaying) {
    const std::string readme = readBytes(VELLOMAR_README);
    ASSERT_NE(readme.find("`" + kForOneRun + "`"), std::string::npos) << "the README's line has changed";
    ASSERT_NE(readme.find("`" + kForEveryProgram + "`"), std::string::npos) << "the README's line has changed";

    const ProcessResult sink = runShell("pactl load-module module-null-sink sink_name=music rate=48000 channels=1 "
                                       "sink_properties=device.description=Music");
    ASSERT_EQ(sink.exitCode, 0) << sink.output;
    SinePlayer tone(1000, 0.5, "music");
    ASSERT_TRUE(tone.started());

    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string child =
        std::string(self) + " --gtest_filter=MonitorSourceChild.* --gtest_also_run_disabled_tests";

    {
        SCOPED_TRACE("for one run");
        const std::string command = replaced(replaced(kForOneRun, "<sink>", "music"), kRunCommand, child);
        const ProcessResult run = runShell(command);
        EXPECT_EQ(run.exitCode, 0) << command << "\n" << run.output;
    }
    {
        SCOPED_TRACE("for every program");
        const std::string command = replaced(kForEveryProgram, "<sink>", "music");
        const ProcessResult set = runShell(command);
        ASSERT_EQ(set.exitCode, 0) << command << "\n" << set.output;
        const ProcessResult run = runShell(child);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        runShell("pactl set-default-source vsink.monitor");
    }
}

}  // namespace
