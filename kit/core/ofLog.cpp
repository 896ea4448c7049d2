#include "ofLog.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace {
std::atomic<ofLogLevel> currentLevel{OF_LOG_NOTICE};
// Whole lines from different threads must not interleave.
std::mutex& writeMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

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
    const std::string line = ofFormatLogLine(level, module, stream.str());
    std::lock_guard<std::mutex> lock(writeMutex());
    std::ostream& out = level >= OF_LOG_ERROR ? std::cerr : std::cout;
    out << line << '\n';
    out.flush();
}
