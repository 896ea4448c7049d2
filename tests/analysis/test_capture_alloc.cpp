// The capture path allocates nothing once set up: global operator new is replaced in this program and
// counts the allocations each thread makes.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "audio_devices.h"
#include "log_capture.h"
#include "ofxEasyFft.h"
#include "ofxFft.h"

namespace {

TEST(CaptureAllocations, CounterSeesAnAllocation) {
    AllocationWatch watch;
    void* p = ::operator new(64);
    ::operator delete(p);
    std::vector<float> grown;
    grown.resize(1000);
    EXPECT_EQ(grown.size(), 1000u);
    EXPECT_EQ(watch.count(), 2);
}

TEST(CaptureAllocations, NoAllocationPerBlockOrPerFrameAfterSetUp) {
    hideAudioDevices();
    ofxEasyFft fft;
    {
        LogCapture quiet;
        fft.setup(16384, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, 256, 48000);
    }
    fft.update();  // a first frame, as the program runs before it counts

    long audioAllocations = -1;
    std::thread audio([&fft, &audioAllocations] {
        std::vector<float> block(256, 0.25f);
        AllocationWatch watch;
        for (int b = 0; b < 2000; b++) {
            fft.audioIn(block.data(), 256, 1, 0, static_cast<unsigned long long>(b));
            if (b == 1000) fft.setUseNormalization(false);
        }
        audioAllocations = watch.count();
    });
    audio.join();
    EXPECT_EQ(audioAllocations, 0) << "allocations on the audio thread";

    AllocationWatch frames;
    for (int frame = 0; frame < 20; frame++) fft.update();
    EXPECT_EQ(frames.count(), 0) << "allocations per frame";
}

}  // namespace
