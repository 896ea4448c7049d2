// The logger: its line format and its level threshold.

#include <gtest/gtest.h>

#include "log_capture.h"

// The expected text pads each level name to seven characters inside brackets, writes the module
// and ": " only when one is given, and sends error and fatal lines to standard error while the
// rest go to standard output.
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
    // With no level given, ofLog() prints at notice level, as the last expected standard output
    // line shows.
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
    // No level is set here, so this relies on each earlier test restoring the level; at notice the
    // verbose line is dropped and only the notice line reaches the capture.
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
    // Even at the verbose threshold a message given the silent level is dropped, so silent is
    // never a printable level.
    ofLog(OF_LOG_SILENT, "silent is never printed");
    EXPECT_EQ(cap.all(), "[error  ] kept\n");
}
