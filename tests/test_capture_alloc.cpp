// The capture path allocates nothing once set up: global operator new is replaced in this program and
// counts the allocations made on a thread while it is marked.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "ofxEasyFft.h"
#include "ofxFft.h"
#include "test_capture_env.h"

namespace {
// Per thread, so only allocations on a thread that has set it are counted; the main thread and the
// audio thread are marked independently.
thread_local bool countAllocations = false;
// Atomic because the audio thread increments it while the main thread resets and reads it.
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
    if (countAllocations) allocations++;
    // A zero-byte request asks malloc for one byte, so new(0) still gets a pointer; a null result
    // throws, as operator new must.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Every delete form frees with free, matching the malloc in allocate.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct CountingScope {
    CountingScope() { countAllocations = true; }
    ~CountingScope() { countAllocations = false; }
};

TEST(CaptureAllocations, CounterSeesAnAllocation) {
    allocations = 0;
    {
        CountingScope counting;
        void* p = ::operator new(64);
        ::operator delete(p);
        std::vector<float> grown;
        grown.resize(1000);
        EXPECT_EQ(grown.size(), 1000u);
    }
    // Two: the explicit 64-byte new and the vector's one buffer for 1000 floats; the delete is not
    // counted.
    EXPECT_EQ(allocations.load(), 2);
}

TEST(CaptureAllocations, NoAllocationPerBlockOrPerFrameAfterSetUp) {
    hideAudioDevices();
    ofxEasyFft fft;
    {
        LogCapture quiet;
        fft.setup(16384, OF_FFT_WINDOW_HAMMING, OF_FFT_FFTW, 256, 48000);
    }
    fft.update();  // a first frame, as the program runs before it counts

    allocations = 0;
    std::thread audio([&fft] {
        // The block is allocated before the scope opens, so it is not counted.
        std::vector<float> block(256, 0.25f);
        CountingScope counting;
        for (int b = 0; b < 2000; b++) {
            fft.audioIn(block.data(), 256, 1, 0, static_cast<unsigned long long>(b));
            // Turning normalization off halfway puts the setting change itself under the count.
            if (b == 1000) fft.setUseNormalization(false);
        }
    });
    audio.join();
    EXPECT_EQ(allocations.load(), 0) << "allocations on the audio thread";

    allocations = 0;
    {
        CountingScope counting;
        for (int frame = 0; frame < 20; frame++) fft.update();
    }
    EXPECT_EQ(allocations.load(), 0) << "allocations per frame";
}

}  // namespace
