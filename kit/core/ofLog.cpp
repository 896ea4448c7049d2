#include "ofLog.h"

#include "ofLogTestHooks.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// The shortest time between two lines that stand for repeats of one message.
constexpr auto kFoldInterval = std::chrono::seconds(1);

std::atomic<ofLogLevel> currentLevel{OF_LOG_NOTICE};

// The folder's clock: the steady clock, or a time a test holds.
std::atomic<bool> clockHeld{false};
std::atomic<int64_t> heldMicros{0};

Clock::time_point clockNow() {
    if (clockHeld) return Clock::time_point(std::chrono::microseconds(heldMicros.load()));
    return Clock::now();
}

// A stream whose write failed keeps its failure state (only the logger writes to these streams, and it
// never clears it), so later lines are dropped without a try: no retries into a pipe whose reader has gone.
void writeLine(ofLogLevel level, const std::string& line) {
    std::ostream& out = level >= OF_LOG_ERROR ? std::cerr : std::cout;
    out << line << '\n';
    out.flush();
}

// Folds a run of identical lines (same level, module and message) into the first line and counts of the
// repeats, so a message logged every frame or every vertex does not flood the console. Errors are never
// folded: each one reports a failed attempt of its own and is printed when it happens.
class LogFolder {
public:
    void log(ofLogLevel level, const std::string& module, const std::string& message) {
        std::lock_guard<std::mutex> lock(mutex);  // whole lines from different threads must not interleave
        const Clock::time_point now = clockNow();
        if (level < OF_LOG_ERROR && folding && hasLast && level == lastLevel && module == lastModule && message == lastMessage) {
            ++repeats;
            if (now - lastWritten >= kFoldInterval) writeRepeats(now);
            return;
        }
        writeRepeats(now);
        writeLine(level, ofFormatLogLine(level, module, message));
        hasLast = true;
        lastLevel = level;
        lastModule = module;
        lastMessage = message;
        lastWritten = now;
    }

    void flush() {
        std::lock_guard<std::mutex> lock(mutex);
        writeRepeats(clockNow());
        hasLast = false;
    }

    // Repeats are shown at most a second after the line before them, even when nothing else is logged.
    void flushDue() {
        std::lock_guard<std::mutex> lock(mutex);
        const Clock::time_point now = clockNow();
        if (repeats > 0 && now - lastWritten >= kFoldInterval) writeRepeats(now);
    }

    // After a switch between the steady and a held clock, the interval runs from now on the new one.
    void clockChanged() {
        std::lock_guard<std::mutex> lock(mutex);
        lastWritten = clockNow();
    }

    // At exit: the repeats still being counted are reported, and whatever the last clean-up logs is
    // printed as it comes, since nothing would report its repeats any more.
    void stopFolding() {
        flush();
        std::lock_guard<std::mutex> lock(mutex);
        folding = false;
    }

private:
    // A single repeat is shown as the line itself; more as a count.
    void writeRepeats(Clock::time_point now) {
        if (repeats == 0) return;
        const std::string text = repeats == 1 ? lastMessage
                                              : "(the last message repeated " + std::to_string(repeats) + " times)";
        writeLine(lastLevel, ofFormatLogLine(lastLevel, lastModule, text));
        repeats = 0;
        lastWritten = now;
    }

    std::mutex mutex;
    bool folding = true;
    bool hasLast = false;
    ofLogLevel lastLevel = OF_LOG_NOTICE;
    std::string lastModule, lastMessage;
    unsigned long long repeats = 0;
    Clock::time_point lastWritten{};
};

// Never destroyed: objects destroyed at exit may still log.
LogFolder& folder() {
    static LogFolder* instance = [] {
        auto* f = new LogFolder;
        std::atexit([] { folder().stopFolding(); });
        return f;
    }();
    return *instance;
}

}  // namespace

void ofFlushLog() { folder().flush(); }
void ofFlushLogRepeatsDue() { folder().flushDue(); }

namespace ofLogControl {

void setClock(double seconds) {
    heldMicros = static_cast<int64_t>(seconds * 1e6);
    if (!clockHeld.exchange(true)) folder().clockChanged();
}

void useRealClock() {
    if (clockHeld.exchange(false)) folder().clockChanged();
}

}  // namespace ofLogControl

void ofSetLogLevel(ofLogLevel level) { currentLevel = level; }
ofLogLevel ofGetLogLevel() { return currentLevel; }

const char* ofGetLogLevelName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE: return "verbose";
        case OF_LOG_NOTICE: return "notice";
        case OF_LOG_WARNING: return "warning";
        case OF_LOG_ERROR: return "error";
        case OF_LOG_FATAL_ERROR: return "fatal";
        case OF_LOG_SILENT: return "silent";
    }
    return "";
}

std::string ofFormatLogLine(ofLogLevel level, const std::string& module, const std::string& message) {
    std::string name = ofGetLogLevelName(level);
    if (name.size() < 7) name.append(7 - name.size(), ' ');
    std::string line = "[" + name + "] ";
    if (!module.empty()) line += module + ": ";
    return line + message;
}

ofLog::ofLog() : ofLog(OF_LOG_NOTICE, "", false, "") {}
ofLog::ofLog(ofLogLevel level) : ofLog(level, "", false, "") {}
ofLog::ofLog(ofLogLevel level, const std::string& message) : ofLog(level, "", true, message) {}

ofLog::ofLog(ofLogLevel level_, const std::string& module_, bool hasMessage, const std::string& message)
    : level(level_), module(module_),
      enabled(level_ != OF_LOG_SILENT && level_ >= currentLevel.load()) {
    if (enabled && hasMessage) stream << message;
}

ofLog::~ofLog() {
    if (!enabled) return;
    folder().log(level, module, stream.str());
}
