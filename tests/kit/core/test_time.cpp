// The frame counter and the clocks, driven through the test hooks and run for real.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

#include "ofTime.h"
#include "ofTimeTestHooks.h"

namespace {
// Restores the real clocks and a zero frame counter after each test.
class TimeTest : public ::testing::Test {
protected:
    void TearDown() override {
        ofTimeControl::useRealClocks();
        ofTimeControl::loopStarted();
    }
};

// Milliseconds since boot as the kernel reports them in /proc/uptime.
double uptimeMillis() {
    std::ifstream in("/proc/uptime");
    double seconds = 0;
    in >> seconds;
    return seconds * 1000.0;
}
}  // namespace

TEST_F(TimeTest, FrameCounterStartsAtZeroAndCountsDrawnFrames) {
    ofTimeControl::loopStarted();
    EXPECT_EQ(ofGetFrameNum(), 0u);
    ofTimeControl::frameDrawn();
    ofTimeControl::frameDrawn();
    EXPECT_EQ(ofGetFrameNum(), 2u);
}

TEST_F(TimeTest, SeamSetsFrameNumberAndHoldsElapsedTime) {
    ofTimeControl::setFrameNum(41);
    EXPECT_EQ(ofGetFrameNum(), 41u);
    ofTimeControl::frameDrawn();
    EXPECT_EQ(ofGetFrameNum(), 42u);

    ofTimeControl::setElapsedTime(12.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FLOAT_EQ(ofGetElapsedTimef(), 12.5f);
    EXPECT_EQ(ofGetElapsedTimeMillis(), 12500u);
    EXPECT_EQ(ofGetElapsedTimeMicros(), 12500000u);
    ofTimeControl::setElapsedTime(-3);  // no negative clock
    EXPECT_EQ(ofGetElapsedTimeMicros(), 0u);
}

TEST_F(TimeTest, RealElapsedTimeRunsFromTheLastReset) {
    ofTimeControl::setElapsedTime(100);
    ofTimeControl::useRealClocks();
    ofResetElapsedTimeCounter();
    const float start = ofGetElapsedTimef();
    EXPECT_LT(start, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(ofGetElapsedTimef() - start, 0.029f);
}

TEST_F(TimeTest, SystemTimeIsTheBootTickInThirtyTwoBits) {
    const double before = uptimeMillis();
    const uint64_t tick = ofGetSystemTime();
    const double after = uptimeMillis();
    EXPECT_LE(tick, 0xffffffffull);
    const double expectedLow = static_cast<double>(static_cast<uint64_t>(before) % (1ull << 32));
    // /proc/uptime has 10 ms steps.
    EXPECT_GE(static_cast<double>(tick), expectedLow - 20);
    EXPECT_LE(static_cast<double>(tick), expectedLow + (after - before) + 20);

    ofTimeControl::setSystemTime(5312874);
    EXPECT_EQ(ofGetSystemTime(), 5312874u);
}

TEST_F(TimeTest, FrameRateIsMeasuredFromFrameEnds) {
    ofTimeControl::loopStarted();
    EXPECT_EQ(ofGetFrameRate(), 0.0f);  // nothing measured yet
    for (int i = 0; i < 12; ++i) {
        ofTimeControl::frameDrawn();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Frames at least 10 ms apart: never more than 100 per second, however the machine is loaded.
    EXPECT_GT(ofGetFrameRate(), 0.0f);
    EXPECT_LE(ofGetFrameRate(), 101.0f);
    EXPECT_GE(ofGetLastFrameTime(), 0.0099);
}
