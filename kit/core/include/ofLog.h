#pragma once
// Logging: one line per message, "[level  ] module: message".
//   ofLogNotice("module") << "text " << 42;
//   ofLogError() << "no module";
//   ofLog(OF_LOG_WARNING, "direct message");
// Verbose, notice and warning go to standard output, error and fatal to standard error. A stream whose
// write fails (a pipe whose reader has gone, one full that does not wait) is not written again.
// The line is assembled while streaming and written in one piece when the logger object dies.
//
// Repeats of the last line (same level, module and message, from any thread) are folded: the first one is
// printed, the repeats are counted and shown as "(the last message repeated N times)" with the same level
// and module, at most once a second while they go on, and as soon as another message comes or the program
// exits (a single repeat is shown as the line itself). The run loop calls ofFlushLogRepeatsDue every frame,
// so a count waits at most about a second even when nothing else is logged. Errors and fatal errors are never folded: every
// one is printed when it happens.

#include <sstream>
#include <string>

enum ofLogLevel {
    OF_LOG_VERBOSE,
    OF_LOG_NOTICE,
    OF_LOG_WARNING,
    OF_LOG_ERROR,
    OF_LOG_FATAL_ERROR,
    OF_LOG_SILENT,
};

// Messages below this level are dropped. Default: OF_LOG_NOTICE.
void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();

// "verbose", "notice", "warning", "error", "fatal", "silent".
const char* ofGetLogLevelName(ofLogLevel level);

// Prints the count of repeats still being folded now, instead of with the next message or at exit.
void ofFlushLog();
// Prints the count of repeats still being folded once a second has passed since the line before them.
void ofFlushLogRepeatsDue();

// The full line as it is printed (without the line break).
std::string ofFormatLogLine(ofLogLevel level, const std::string& module, const std::string& message);

class ofLog {
public:
    ofLog();                                         // notice level, no module
    explicit ofLog(ofLogLevel level);
    ofLog(ofLogLevel level, const std::string& message);
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;
    virtual ~ofLog();

    template <class T>
    ofLog& operator<<(const T& value) {
        if (enabled) stream << value;
        return *this;
    }
    // Stream manipulators such as std::endl.
    ofLog& operator<<(std::ostream& (*manip)(std::ostream&)) {
        if (enabled) manip(stream);
        return *this;
    }

protected:
    ofLog(ofLogLevel level, const std::string& module, bool hasMessage, const std::string& message);

private:
    ofLogLevel level;
    std::string module;
    bool enabled;
    std::ostringstream stream;
};

// Level-named shorthands with an optional module, and a direct (module, message) form.
#define VELLOMAR_DECLARE_LOG_LEVEL(ClassName, Level)                                          \
    class ClassName : public ofLog {                                                          \
    public:                                                                                   \
        explicit ClassName(const std::string& module = "") : ofLog(Level, module, false, "") {} \
        ClassName(const std::string& module, const std::string& message)                      \
            : ofLog(Level, module, true, message) {}                                          \
    };
VELLOMAR_DECLARE_LOG_LEVEL(ofLogVerbose, OF_LOG_VERBOSE)
VELLOMAR_DECLARE_LOG_LEVEL(ofLogNotice, OF_LOG_NOTICE)
VELLOMAR_DECLARE_LOG_LEVEL(ofLogWarning, OF_LOG_WARNING)
VELLOMAR_DECLARE_LOG_LEVEL(ofLogError, OF_LOG_ERROR)
VELLOMAR_DECLARE_LOG_LEVEL(ofLogFatalError, OF_LOG_FATAL_ERROR)
#undef VELLOMAR_DECLARE_LOG_LEVEL
