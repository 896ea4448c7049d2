#include "ofxEasyFft.h"

#include <algorithm>
#include <cmath>

#include "ofLog.h"
#include "ofxFft.h"

ofxEasyFft::ofxEasyFft() = default;

ofxEasyFft::~ofxEasyFft() {
    // No block may arrive while the buffers below are released.
    stream.close();
}

void ofxEasyFft::setup(int bufferSize, int windowType, int implementation, int audioBufferSize,
                       int audioSampleRate) {
    if (bufferSize < audioBufferSize) {
        ofLogFatalError() << "ofxEasyFft: the FFT size (" << bufferSize << ") must be at least the audio block size ("
                          << audioBufferSize << ")";
    }
    // A second set-up must not resize buffers under a running audio thread.
    stream.close();

    fft.reset(ofxFft::create(bufferSize, static_cast<ofxFftWindowType>(windowType),
                             static_cast<ofxFftImplementation>(implementation)));
    const int size = std::max(bufferSize, 0);
    int binCount = size / 2 + 1;
    if (fft) {
        binCount = fft->getBinSize();
    } else {
        ofLogError("ofxEasyFft") << "no FFT of kind " << implementation << "; the spectrum stays zero";
    }
    bins.assign(static_cast<size_t>(binCount), 0.0f);
    audioFront.assign(static_cast<size_t>(size), 0.0f);
    audioMiddle.assign(static_cast<size_t>(size), 0.0f);
    audioBack.assign(static_cast<size_t>(size), 0.0f);
    audioRaw.assign(static_cast<size_t>(size), 0.0f);

    stream.listDevices();
    stream.setup(0, 1, audioSampleRate, audioBufferSize, 2);
    stream.setInput(this);
    captureRunning = stream.isRunning();
}

void ofxEasyFft::setUseNormalization(bool normalization) { useNormalization.store(normalization); }

void ofxEasyFft::audioReceived(float* input, int bufferSize, int) {
    if (input == nullptr || bufferSize < 0) return;
    if (windowRestart.load(std::memory_order_relaxed) && windowRestart.exchange(false)) {
        // The first block after a lost input: what the window held is from before the loss.
        std::fill(audioRaw.begin(), audioRaw.end(), 0.0f);
    }
    const size_t windowSize = audioRaw.size();
    const size_t blockSize = static_cast<size_t>(bufferSize);
    if (blockSize < windowSize) {
        // The oldest blockSize samples fall out; the block goes on the end.
        std::copy(audioRaw.begin() + static_cast<std::ptrdiff_t>(blockSize), audioRaw.end(), audioRaw.begin());
        std::copy(input, input + blockSize, audioRaw.end() - static_cast<std::ptrdiff_t>(blockSize));
    } else {
        // A block at least as long as the window replaces it with its newest samples.
        std::copy(input + (blockSize - windowSize), input + blockSize, audioRaw.begin());
    }
    std::copy(audioRaw.begin(), audioRaw.end(), audioBack.begin());
    normalize(audioBack);

    std::lock_guard<std::mutex> lock(soundMutex);
    std::copy(audioBack.begin(), audioBack.end(), audioMiddle.begin());
}

void ofxEasyFft::audioReceivedEvent(ofAudioEventArgs& event) {
    audioReceived(event.buffer, event.bufferSize, event.nChannels);
}

void ofxEasyFft::update() {
    holdSilenceWhileInputLost();
    {
        std::lock_guard<std::mutex> lock(soundMutex);
        std::copy(audioMiddle.begin(), audioMiddle.end(), audioFront.begin());
    }
    if (!fft) return;
    fft->setSignal(audioFront.data());
    const float* amplitude = fft->getAmplitude();
    std::copy(amplitude, amplitude + fft->getBinSize(), bins.begin());
    normalize(bins);
}

// When the stream stops delivering (the sound server went away) the last window captured would otherwise be
// analysed again every frame. While the input is lost the hand-over buffer is cleared every frame, so a block
// that was still on its way when the stream stopped cannot bring the old sound back. At the loss and again at
// the resume the audio thread is told to start the window afresh, so nothing from before the loss returns.
void ofxEasyFft::holdSilenceWhileInputLost() {
    const bool running = stream.isRunning();
    if (captureRunning && !running) {
        inputLost = true;
        windowRestart.store(true);
    } else if (!captureRunning && running && inputLost) {
        inputLost = false;
        windowRestart.store(true);
    }
    captureRunning = running;
    if (inputLost) {
        std::lock_guard<std::mutex> lock(soundMutex);
        std::fill(audioMiddle.begin(), audioMiddle.end(), 0.0f);
    }
}

std::vector<float>& ofxEasyFft::getBins() { return bins; }

std::vector<float>& ofxEasyFft::getAudio() { return audioFront; }

void ofxEasyFft::normalize(std::vector<float>& data) {
    if (!useNormalization.load() || data.empty()) return;
    float largest = 0;
    for (float value : data) {
        const float magnitude = std::fabs(value);
        if (magnitude > largest) largest = magnitude;
    }
    if (largest == 0) return;
    for (float& value : data) value /= largest;
}
