// The CPU one frame of the program costs with an empty scene: the whole application (analysis, empty
// mesh, debug overlay, parameter panel, frame-rate text) in a real 1280 x 800 window, no sound coming
// in. Runs under Xvfb (Mesa's software renderer).
//
// The program's own loop runs 60 frames to settle, then 600 measured frames. Printed per frame: the main
// thread's CPU time (the program's drawing and the driver's vertex work) and the whole process's (with
// the renderer's threads and the audio thread), as mean and spread over five blocks of 120 frames.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "ofApp.h"
#include "ofAppWindow_glfw.h"
#include "ofAppRunner.h"

namespace {

constexpr int kSettleFrames = 60;
constexpr int kBlockFrames = 120;
constexpr int kBlocks = 5;

double cpuMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

class MeasuredApp : public ofApp {
public:
    std::vector<double> threadMs, processMs;

    void setup() override {
        ofApp::setup();
        ofSetFrameRate(0);  // as fast as it goes: sleeping costs no CPU, but the run ends sooner
    }
    void draw() override {
        ofApp::draw();
        ++frames;
        if (frames == kSettleFrames || (frames > kSettleFrames && (frames - kSettleFrames) % kBlockFrames == 0)) {
            const double thread = cpuMs(CLOCK_THREAD_CPUTIME_ID), process = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
            if (frames > kSettleFrames) {
                threadMs.push_back((thread - lastThread) / kBlockFrames);
                processMs.push_back((process - lastProcess) / kBlockFrames);
            }
            lastThread = thread;
            lastProcess = process;
        }
        if (frames == kSettleFrames + kBlocks * kBlockFrames) ofWindowControl::requestClose();
    }

private:
    int frames = 0;
    double lastThread = 0, lastProcess = 0;
};

void print(const char* what, std::vector<double> blocks) {
    double sum = 0;
    for (double v : blocks) sum += v;
    std::sort(blocks.begin(), blocks.end());
    std::printf("  %-34s %7.3f ms   (blocks %.3f .. %.3f)\n", what, sum / static_cast<double>(blocks.size()),
                blocks.front(), blocks.back());
}

}  // namespace

int main() {
    hideAudioDevices();
    ofSetupOpenGL(1280, 800, OF_WINDOW);
    auto app = std::make_shared<MeasuredApp>();
    ofRunApp(app);
    if (app->threadMs.empty()) return 1;
    std::printf("\nEmpty scene, CPU per frame over %d frames (%d blocks):\n", kBlocks * kBlockFrames, kBlocks);
    print("main thread", app->threadMs);
    print("whole process", app->processMs);
    return 0;
}
