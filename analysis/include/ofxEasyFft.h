#pragma once
// Capture front end: joins the kit's sound stream to an FFT.
//
// On the audio thread each block is shifted into a sliding window of the N newest samples, oldest first
// (the samples move along rather than wrap round, so the window is the FFT's input as it stands), which
// is copied (normalised when asked) into a hand-over buffer under the one mutex. Once per frame the main thread
// copies the hand-over buffer out under the same mutex and runs the FFT over it outside the lock, keeping
// the N/2 + 1 amplitudes in the bins.
//
// Threads: audioReceived() runs on the audio thread, everything else on the main thread. setup() sizes
// every buffer before the stream opens and the destructor closes the stream before anything is freed, so
// the audio thread never sees a buffer change size. After set-up nothing allocates.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "ofBaseSoundInput.h"
#include "ofSoundStream.h"

class ofxFft;

class ofxEasyFft : public ofBaseSoundInput {
public:
    ofxEasyFft();
    ~ofxEasyFft() override;
    ofxEasyFft(const ofxEasyFft&) = delete;
    ofxEasyFft& operator=(const ofxEasyFft&) = delete;

    // bufferSize: sliding-window length and FFT size N; windowType: an ofxFftWindowType; implementation: an
    // ofxFftImplementation; audioBufferSize: frames per captured block; audioSampleRate in Hz.
    // Opens the default input (one channel). Without a device it logs and carries on: the bins stay zero
    // until the stream finds one.
    void setup(int bufferSize, int windowType, int implementation, int audioBufferSize, int audioSampleRate);

    void setUseNormalization(bool useNormalization);

    // Audio thread: one block of nFrames samples (one channel; nChannels is not read).
    void audioReceived(float* input, int bufferSize, int nChannels) override;
    void audioReceivedEvent(ofAudioEventArgs& event);

    // Main thread, once per frame: FFT of the newest hand-over copy into the bins. While the stream's input
    // is lost (it ran and stopped by itself: the server went away, or its blocks stopped coming) the copy
    // is silence.
    void update();

    std::vector<float>& getBins();   // N/2 + 1 amplitudes
    std::vector<float>& getAudio();  // the samples the last update analysed, oldest first

    // Scales the values so the largest magnitude becomes 1 (signs kept); unchanged when normalisation is
    // off or every value is zero.
    void normalize(std::vector<float>& data);

private:
    std::unique_ptr<ofxFft> fft;

protected:
    // A subclass that overrides audioReceived closes this first thing in its own destructor: the audio
    // thread must not call into a half-destroyed object.
    ofSoundStream stream;

private:
    void holdSilenceWhileInputLost();

    std::atomic<bool> useNormalization{true};
    bool captureRunning = false;           // main thread: the stream ran at the last look
    bool inputLost = false;                // main thread: the stream stopped by itself and has not resumed
    std::atomic<bool> windowRestart{false};  // set by the main thread after a loss, taken by the audio thread
    std::mutex soundMutex;  // guards audioMiddle only

    std::vector<float> audioFront;   // main thread: the FFT's input
    std::vector<float> audioMiddle;  // hand-over buffer
    std::vector<float> audioBack;    // audio thread: copy of the window, normalised when asked
    std::vector<float> audioRaw;     // audio thread: sliding window, newest N samples, oldest first
    std::vector<float> bins;         // main thread: amplitude spectrum of the last update
};
