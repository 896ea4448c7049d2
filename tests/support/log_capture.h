#pragma once
// Captures what the kit's logger writes to standard output and standard error during a test.

#include <iostream>
#include <sstream>
#include <string>

#include "ofLog.h"

class LogCapture {
public:
    LogCapture() : oldOut(std::cout.rdbuf(out.rdbuf())), oldErr(std::cerr.rdbuf(err.rdbuf())) {}
    ~LogCapture() {
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
    }
    std::string stdoutText() const { return out.str(); }
    std::string stderrText() const { return err.str(); }
    std::string all() const { return out.str() + err.str(); }

private:
    std::ostringstream out, err;
    std::streambuf* oldOut;
    std::streambuf* oldErr;
};

// Restores the default log level after a test that changes it.
struct LogLevelGuard {
    ofLogLevel saved = ofGetLogLevel();
    ~LogLevelGuard() { ofSetLogLevel(saved); }
};
