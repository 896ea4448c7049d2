// The scalar helpers: ofMap, ofClamp and ofRandom.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "ofMath.h"

TEST(Map, LinearWithAndWithoutClamp) {
    struct Case { float v, inMin, inMax, outMin, outMax; bool clamp; float want; };
    const Case cases[] = {
        {5, 0, 10, 0, 100, false, 50},
        {15, 0, 10, 0, 100, false, 150},   // no clamp: extrapolates
        {15, 0, 10, 0, 100, true, 100},
        {-5, 0, 10, 0, 100, true, 0},
        {15, 0, 10, 100, 0, true, 0},      // falling output range, clamped at its low end
        {-5, 0, 10, 100, 0, true, 100},
        {2.5f, 0, 10, 100, 0, true, 75},
        {5, 10, 0, 0, 1, false, 0.5f},     // falling input range
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ofMap(c.v, c.inMin, c.inMax, c.outMin, c.outMax, c.clamp), c.want)
            << c.v << " in " << c.inMin << ".." << c.inMax << " to " << c.outMin << ".." << c.outMax;
    }
}

TEST(Map, EmptyInputRangeWarnsAndReturnsOutputMinimum) {
    LogCapture cap;
    EXPECT_EQ(ofMap(3, 2, 2, 7, 9), 7);
    EXPECT_EQ(cap.stdoutText(),
              "[warning] ofMath: ofMap(): avoiding possible divide by zero, check inputMin and inputMax: 2 2\n");
}

TEST(Clamp, HoldsWithinBounds) {
    EXPECT_EQ(ofClamp(-1, 0, 5), 0);
    EXPECT_EQ(ofClamp(6, 0, 5), 5);
    EXPECT_EQ(ofClamp(2.5f, 0, 5), 2.5f);
}

// A fixed seed repeats its numbers; the run's own seed (clock and process) gives others each time.
TEST(Random, SeedsRepeatOnlyWhenFixed) {
    auto draw = [] {
        std::vector<float> picks(16);
        for (float& p : picks) p = ofRandom(0, 6);
        return picks;
    };
    ofSeedRandom(42);
    const std::vector<float> fixed = draw();
    ofSeedRandom(42);
    EXPECT_EQ(draw(), fixed);
    ofSeedRandom();
    const std::vector<float> first = draw();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ofSeedRandom();
    EXPECT_NE(draw(), first);
}

TEST(Random, FollowsRandAndNeverReachesUpperBound) {
    EXPECT_EQ(ofRandom(3, 3), 3);
    // Replay the same rand() sequence to check the formula, in both argument orders.
    std::srand(1234);
    float got[200];
    for (float& g : got) g = ofRandom(6, 2);
    std::srand(1234);
    for (float g : got) {
        const int r = std::rand() & 0x7fff;
        EXPECT_FLOAT_EQ(g, 4.0f * r / 32768.0f + 2.0f);
        EXPECT_GE(g, 2.0f);
        EXPECT_LT(g, 6.0f);
    }
    for (int i = 0; i < 10000; ++i) {
        const float v = ofRandom(0, 6);
        ASSERT_LT(static_cast<int>(v), 6);
    }
}
