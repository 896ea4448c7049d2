// The logger as the audio and watcher threads use it: from several threads at once.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRepeats = 5000;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) result.push_back(l);
    return result;
}

}  // namespace

// One message from every thread is one run: a line, then counts at most once a second, none lost.
TEST(LogThreads, RepeatsFromManyThreadsFoldIntoOneRun) {
    LogCapture cap;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kRepeats; ++i) ofLogWarning("ofMath") << "from every thread";
        });
    }
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ofFlushLog();

    const std::string line = "[warning] ofMath: from every thread";
    const std::string countPrefix = "[warning] ofMath: (the last message repeated ";
    long long shown = 0, counted = 0, countLines = 0;
    for (const std::string& l : lines(cap.stdoutText())) {
        if (l == line) {
            shown++;
        } else {
            ASSERT_EQ(l.compare(0, countPrefix.size(), countPrefix), 0) << "a whole line of the run: " << l;
            counted += std::stoll(l.substr(countPrefix.size()));
            countLines++;
        }
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shown + counted, kThreads * kRepeats);
    EXPECT_LE(countLines, static_cast<long long>(seconds) + 1);
}

// Distinct messages from several threads each show, as whole lines, whatever their interleaving.
TEST(LogThreads, DistinctMessagesFromManyThreadsAllShow) {
    LogCapture cap;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) ofLogNotice("thread " + std::to_string(t)) << "message " << i;
        });
    }
    for (auto& t : threads) t.join();
    ofFlushLog();
    std::set<std::string> seen;
    for (const std::string& l : lines(cap.stdoutText())) EXPECT_TRUE(seen.insert(l).second) << "twice: " << l;
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * 500));
    EXPECT_EQ(seen.count("[notice ] thread 3: message 499"), 1u);
}
