#include "ofTime.h"

#include <time.h>

#include <array>
#include <atomic>
#include <chrono>

#include "ofTimeTestHooks.h"

namespace {
using Clock = std::chrono::steady_clock;

int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// The clocks may be read from other threads (the audio thread logs with times), so they are atomics.
std::atomic<int64_t> startMicros{nowMicros()};
std::atomic<bool> elapsedFrozen{false};
std::atomic<int64_t> frozenElapsedMicros{0};
std::atomic<bool> systemFrozen{false};
std::atomic<uint32_t> frozenSystemMillis{0};
std::atomic<uint64_t> frameNum{0};

// Frame ends of the last frames, for the measured rate. Main thread only.
constexpr int kRateWindow = 30;
struct FrameTimes {
    std::array<int64_t, kRateWindow> ends{};
    int count = 0;  // valid entries, up to kRateWindow
    int next = 0;   // slot for the next frame end
};
FrameTimes frameTimes;
std::atomic<float> measuredRate{0};
std::atomic<double> lastFrameSeconds{0};
}  // namespace

uint64_t ofGetFrameNum() { return frameNum; }
float ofGetFrameRate() { return measuredRate; }
double ofGetLastFrameTime() { return lastFrameSeconds; }

uint64_t ofGetElapsedTimeMicros() {
    if (elapsedFrozen) return static_cast<uint64_t>(frozenElapsedMicros.load());
    return static_cast<uint64_t>(nowMicros() - startMicros);
}
uint64_t ofGetElapsedTimeMillis() { return ofGetElapsedTimeMicros() / 1000; }
float ofGetElapsedTimef() { return static_cast<float>(static_cast<double>(ofGetElapsedTimeMicros()) / 1e6); }
void ofResetElapsedTimeCounter() { startMicros = nowMicros(); }

uint64_t ofGetSystemTime() {
    if (systemFrozen) return frozenSystemMillis;
    // Time since boot, suspended time included, as the system's tick count.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const uint64_t millis = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(millis);
}

namespace ofTimeControl {

void frameDrawn() {
    const int64_t now = nowMicros();
    FrameTimes& ft = frameTimes;
    if (ft.count > 0) {
        const int last = (ft.next + kRateWindow - 1) % kRateWindow;
        lastFrameSeconds = static_cast<double>(now - ft.ends[last]) / 1e6;
    }
    ft.ends[ft.next] = now;
    ft.next = (ft.next + 1) % kRateWindow;
    if (ft.count < kRateWindow) ++ft.count;
    if (ft.count >= 2) {
        // Oldest end still in the window: frames since then over the time since then. A slow frame
        // shows at once, and the figure settles within half a second at 60 fps.
        const int oldest = ft.count < kRateWindow ? 0 : ft.next;
        const int64_t span = now - ft.ends[oldest];
        if (span > 0) measuredRate = static_cast<float>((ft.count - 1) * 1e6 / static_cast<double>(span));
    }
    ++frameNum;
}

void loopStarted() {
    frameTimes = FrameTimes{};
    measuredRate = 0;
    lastFrameSeconds = 0;
    frameNum = 0;
    ofResetElapsedTimeCounter();
}

void setFrameNum(uint64_t n) { frameNum = n; }

void setElapsedTime(double seconds) {
    frozenElapsedMicros = seconds > 0 ? static_cast<int64_t>(seconds * 1e6) : 0;
    elapsedFrozen = true;
}

void setSystemTime(uint32_t millis) {
    frozenSystemMillis = millis;
    systemFrozen = true;
}

void useRealClocks() {
    elapsedFrozen = false;
    systemFrozen = false;
}

}  // namespace ofTimeControl
