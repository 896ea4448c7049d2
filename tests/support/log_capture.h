#pragma once
// Captures what the kit's logger writes to standard output and standard error during a test.

#include <iostream>
#include <sstream>
#include <string>

#include "ofLog.h"

// Repeats the logger is still folding are reported before the capture starts and before it ends, so each
// capture holds exactly what was logged while it lasted.
class LogCapture {
public:
    LogCapture() : oldOut(flushedRdbuf(std::cout, out)), oldErr(std::cerr.rdbuf(err.rdbuf())) {}
    ~LogCapture() {
        ofFlushLog();
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
    }
    std::string stdoutText() const { return out.str(); }
    std::string stderrText() const { return err.str(); }
    std::string all() const { return out.str() + err.str(); }

private:
    static std::streambuf* flushedRdbuf(std::ostream& stream, std::ostringstream& capture) {
        ofFlushLog();
        return stream.rdbuf(capture.rdbuf());
    }

    std::ostringstream out, err;
    std::streambuf* oldOut;
    std::streambuf* oldErr;
};

// Restores the default log level after a test that changes it.
struct LogLevelGuard {
    ofLogLevel saved = ofGetLogLevel();
    ~LogLevelGuard() { ofSetLogLevel(saved); }
};
