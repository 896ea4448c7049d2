// The logger: its line format, its level threshold, its folding of repeats, and a stream whose writes fail.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "ofLogTestHooks.h"
#include "ofStandardStreams.h"
#include "process.h"

TEST(Log, LineFormatPadsLevelNameAndOmitsEmptyModule) {
    LogLevelGuard guard;
    ofSetLogLevel(OF_LOG_VERBOSE);
    LogCapture cap;
    ofLogVerbose("mod") << "v";
    ofLogNotice() << "plain " << 42;
    ofLogWarning("ofMath", "direct");
    ofLogError("ofXml") << "bad";
    ofLogFatalError() << "boom";
    ofLog(OF_LOG_NOTICE, "from ofLog");
    ofLog() << "default level";
    EXPECT_EQ(cap.stdoutText(),
              "[verbose] mod: v\n"
              "[notice ] plain 42\n"
              "[warning] ofMath: direct\n"
              "[notice ] from ofLog\n"
              "[notice ] default level\n");
    EXPECT_EQ(cap.stderrText(),
              "[error  ] ofXml: bad\n"
              "[fatal  ] boom\n");
}

TEST(Log, DefaultLevelDropsVerboseOnly) {
    EXPECT_EQ(ofGetLogLevel(), OF_LOG_NOTICE);
    LogCapture cap;
    ofLogVerbose() << "hidden";
    ofLogNotice() << "shown";
    EXPECT_EQ(cap.all(), "[notice ] shown\n");
}

TEST(Log, ThresholdAndSilent) {
    LogLevelGuard guard;
    LogCapture cap;
    ofSetLogLevel(OF_LOG_ERROR);
    ofLogWarning() << "dropped";
    ofLogError() << "kept";
    ofSetLogLevel(OF_LOG_SILENT);
    ofLogFatalError() << "dropped too";
    ofSetLogLevel(OF_LOG_VERBOSE);
    ofLog(OF_LOG_SILENT, "silent is never printed");
    EXPECT_EQ(cap.all(), "[error  ] kept\n");
}

// One logged message of a folding case.
struct Logged {
    ofLogLevel level;
    std::string module, message;
    int times;
};

void logAt(ofLogLevel level, const std::string& module, const std::string& message) {
    switch (level) {
        case OF_LOG_NOTICE: ofLogNotice(module) << message; break;
        case OF_LOG_WARNING: ofLogWarning(module) << message; break;
        case OF_LOG_ERROR: ofLogError(module) << message; break;
        case OF_LOG_FATAL_ERROR: ofLogFatalError(module) << message; break;
        default: FAIL() << "level " << level << " not used here";
    }
}

TEST(LogFolding, RepeatsOfOneLineFoldIntoACountWhileDistinctLinesAndErrorsAllShow) {
    struct Case {
        const char* what;
        std::vector<Logged> logged;
        std::string out, err;
    };
    const std::string w = "[warning] ofMath: ";
    const Case cases[] = {
        {"a run of repeats", {{OF_LOG_WARNING, "ofMath", "m", 5}}, w + "m\n" + w + "(the last message repeated 4 times)\n", ""},
        {"a single repeat shows as the line itself", {{OF_LOG_WARNING, "ofMath", "m", 2}}, w + "m\n" + w + "m\n", ""},
        {"the count comes before the next message",
         {{OF_LOG_WARNING, "ofMath", "m", 3}, {OF_LOG_NOTICE, "", "next", 1}},
         w + "m\n" + w + "(the last message repeated 2 times)\n[notice ] next\n", ""},
        {"alternating messages are all distinct",
         {{OF_LOG_NOTICE, "", "a", 1}, {OF_LOG_NOTICE, "", "b", 1}, {OF_LOG_NOTICE, "", "a", 1}, {OF_LOG_NOTICE, "", "b", 1}},
         "[notice ] a\n[notice ] b\n[notice ] a\n[notice ] b\n", ""},
        {"the same text from another module is another line",
         {{OF_LOG_WARNING, "one", "m", 1}, {OF_LOG_WARNING, "two", "m", 1}}, "[warning] one: m\n[warning] two: m\n", ""},
        {"the same text at another level is another line",
         {{OF_LOG_NOTICE, "x", "m", 1}, {OF_LOG_WARNING, "x", "m", 1}}, "[notice ] x: m\n[warning] x: m\n", ""},
        {"every error shows", {{OF_LOG_ERROR, "ofXml", "e", 3}, {OF_LOG_FATAL_ERROR, "", "f", 2}}, "",
         "[error  ] ofXml: e\n[error  ] ofXml: e\n[error  ] ofXml: e\n[fatal  ] f\n[fatal  ] f\n"},
        {"an error interrupts a run of repeats",
         {{OF_LOG_WARNING, "ofMath", "m", 3}, {OF_LOG_ERROR, "ofXml", "e", 1}, {OF_LOG_WARNING, "ofMath", "m", 3}},
         w + "m\n" + w + "(the last message repeated 2 times)\n" + w + "m\n" + w + "(the last message repeated 2 times)\n",
         "[error  ] ofXml: e\n"},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        for (const Logged& l : c.logged) {
            for (int i = 0; i < l.times; ++i) logAt(l.level, l.module, l.message);
        }
        ofFlushLog();
        EXPECT_EQ(cap.stdoutText(), c.out) << c.what;
        EXPECT_EQ(cap.stderrText(), c.err) << c.what;
    }
}

// The counts of a folded run: the lines that show the message itself and the repeats the count lines
// stand for.
struct FoldedRun {
    long long shown = 0, counted = 0, countLines = 0, otherLines = 0;
};

FoldedRun readRun(const std::string& text, const std::string& line) {
    FoldedRun run;
    const std::string countPrefix = "[warning] ofMath: (the last message repeated ";
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (l == line) {
            run.shown++;
        } else if (l.compare(0, countPrefix.size(), countPrefix) == 0) {
            run.counted += std::stoll(l.substr(countPrefix.size()));
            run.countLines++;
        } else {
            run.otherLines++;
        }
    }
    return run;
}

// Repeats that go on are counted aloud at most once a second, never losing one.
TEST(LogFolding, ALongRunShowsItsCountAboutOnceASecond) {
    LogCapture cap;
    const auto start = std::chrono::steady_clock::now();
    long long logged = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500)) {
        ofLogWarning("ofMath") << "flood";
        logged++;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ofFlushLog();
    const FoldedRun run = readRun(cap.stdoutText(), "[warning] ofMath: flood");
    EXPECT_EQ(run.shown, 1);
    EXPECT_EQ(run.shown + run.counted, logged);
    EXPECT_GE(run.countLines, 2) << "one while it went on, one at the end";
    EXPECT_LE(run.countLines, static_cast<long long>(seconds) + 1);
    EXPECT_EQ(run.otherLines, 0) << cap.stdoutText();
}

// Holds the logger's clock for one test.
struct HeldLogClock {
    explicit HeldLogClock(double seconds) { ofLogControl::setClock(seconds); }
    ~HeldLogClock() { ofLogControl::useRealClock(); }
    void set(double seconds) { ofLogControl::setClock(seconds); }
};

// What the run loop's once-a-frame call shows as the held clock moves on, when nothing else is logged.
TEST(LogFolding, APendingCountShowsASecondAfterTheLineBeforeItWithNothingElseLogged) {
    const std::string w = "[warning] ofMath: ";
    LogCapture cap;
    HeldLogClock clock(100);
    for (int i = 0; i < 3; ++i) ofLogWarning("ofMath") << "three quick ones";
    ofLogError("ofXml") << "e";
    ofLogError("ofXml") << "e";
    EXPECT_EQ(cap.stderrText(), "[error  ] ofXml: e\n[error  ] ofXml: e\n") << "errors show as they come";
    for (int i = 0; i < 3; ++i) ofLogWarning("ofMath") << "w";

    struct Step {
        double seconds;
        std::string shown;  // what the call at this time adds
    };
    const Step steps[] = {
        {100.0, ""},
        {100.999, ""},
        {101.0, w + "(the last message repeated 2 times)\n"},
        {101.5, ""},
        {105.0, ""},  // nothing pending
    };
    std::string want = w + "three quick ones\n" + w + "(the last message repeated 2 times)\n" + w + "w\n";
    EXPECT_EQ(cap.stdoutText(), want);
    for (const Step& step : steps) {
        clock.set(step.seconds);
        ofFlushLogRepeatsDue();
        want += step.shown;
        EXPECT_EQ(cap.stdoutText(), want) << "at " << step.seconds << " s";
    }
    // A repeat more than a second after the last line shows at once; one sooner waits for the next second.
    ofLogWarning("ofMath") << "w";
    want += w + "w\n";
    EXPECT_EQ(cap.stdoutText(), want);
    clock.set(105.4);
    ofLogWarning("ofMath") << "w";
    ofFlushLogRepeatsDue();
    EXPECT_EQ(cap.stdoutText(), want);
    clock.set(106.0);
    ofFlushLogRepeatsDue();
    EXPECT_EQ(cap.stdoutText(), want + w + "w\n");
}

// The repeats still being counted when the program ends are reported: the child logs them and exits in
// the middle of its test, so what it printed last is what the logger wrote at exit.
TEST(LogFoldingChild, DISABLED_LogsSevenRepeatsAndExits) {
    for (int i = 0; i < 7; ++i) ofLogWarning("ofMath") << "at exit";
    std::exit(0);
}

TEST(LogFolding, TheCountIsReportedAtExit) {
    ProcessOptions stdoutOnly;
    stdoutOnly.output = ProcessOptions::Output::CaptureStdout;
    const ProcessResult child = runChildTest("LogFoldingChild.DISABLED_LogsSevenRepeatsAndExits", stdoutOnly);
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(printedByTest(child.output),
              "[warning] ofMath: at exit\n[warning] ofMath: (the last message repeated 6 times)\n");
}

namespace {

// Bytes waiting in a pipe whose reading end does not wait, taken out.
std::size_t drain(int fd) {
    char buffer[4096];
    std::size_t total = 0;
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) total += std::size_t(n);
    return total;
}

// Fills a pipe whose writing end does not wait until not one byte more fits.
void fill(int fd) {
    static const char bytes[65536] = {};
    for (std::size_t size = sizeof bytes; size > 0; size /= 2) {
        while (::write(fd, bytes, size) > 0) {}
    }
}

}  // namespace

// The child of the test below. Standard output, as the program starts (ofGuardStandardStreams), is a pipe
// that fails its writes: its reader has gone (EPIPE), or it is full and does not wait (EAGAIN). Once the
// first line fails, later lines write nothing into it: emptied, the full pipe stays empty. Errors still
// reach standard error.
TEST(LogChild, DISABLED_LogsIntoAFailingPipe) {
    const char* reader = std::getenv("VELLOMAR_READER");
    ASSERT_NE(reader, nullptr);
    const bool gone = std::string(reader) == "gone";
    ofGuardStandardStreams();
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    if (gone) {
        ::close(ends[0]);
    } else {
        fill(ends[1]);
    }
    std::cout.flush();
    const int savedOutput = ::fcntl(1, F_DUPFD_CLOEXEC, 10);
    ::dup2(ends[1], 1);
    ::close(ends[1]);

    ofLogNotice("test") << "into the failing pipe";
    if (!gone) drain(ends[0]);
    for (int i = 0; i < 1000; ++i) ofLogNotice("test") << "line " << i;
    ofLogWarning("test") << "a warning";
    const std::size_t after = gone ? 0 : drain(ends[0]);
    ofLogError("test") << "errors still reach standard error";

    ::dup2(savedOutput, 1);
    std::printf("written after the failure: %zu bytes\n", after);
}

TEST(Log, AStreamWhoseWriteFailsIsNotWrittenAgainAndTheProgramGoesOn) {
    for (const char* reader : {"gone", "full"}) {
        SCOPED_TRACE(std::string("reader: ") + reader);
        ProcessOptions options;
        options.setEnvironment = {std::string("VELLOMAR_READER=") + reader};
        options.timeoutSeconds = 60;
        const ProcessResult child = runChildTest("LogChild.DISABLED_LogsIntoAFailingPipe", options);
        EXPECT_EQ(child.exitCode, 0) << "signal " << child.signal << "\n" << child.output;
        EXPECT_NE(child.output.find("written after the failure: 0 bytes\n"), std::string::npos) << child.output;
        EXPECT_NE(child.output.find("[error  ] test: errors still reach standard error\n"), std::string::npos)
            << child.output;
    }
}
