#pragma once
// The sound stream's back end over RtAudio: opens the default input with 32-bit float samples and delivers
// each captured block to an ofBaseSoundInput on RtAudio's audio thread.
//
// Failures never throw: no device, no sound server or a stream that cannot be opened logs one error line
// and leaves the stream closed (no blocks arrive). If the sound server goes away while the stream runs,
// RtAudio keeps calling back in a tight loop; the stream notices, stops delivering at once, and a watcher
// thread logs one error line and shuts the stream down from outside the audio thread.
//
// Threads: every public call is made from one control thread (the main thread), never from inside a block.
// The audio thread only runs deliver(); it takes no lock and allocates nothing.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class RtAudio;
class ofBaseSoundInput;

class ofRtAudioSoundStream {
public:
    ofRtAudioSoundStream();
    ~ofRtAudioSoundStream();
    ofRtAudioSoundStream(const ofRtAudioSoundStream&) = delete;
    ofRtAudioSoundStream& operator=(const ofRtAudioSoundStream&) = delete;

    // Logs every audio device of the audio system in use at notice level.
    void listDevices();

    // Opens the default input device and starts it; true when blocks will flow. A second call replaces the
    // stream opened by the first. Output is not supported: output channels are ignored with a warning.
    bool setup(int nOutputChannels, int nInputChannels, int sampleRate, int bufferSize, int nBuffers);

    // Where the blocks go (null: nowhere). Once this returns, the previous input receives no further block.
    void setInput(ofBaseSoundInput* soundInput);

    // Stops and closes the stream. Once this returns no block is delivered; safe to call at any time.
    void close();

    // True from a successful set-up until close() or the loss of the stream.
    bool isRunning() const { return running.load(); }
    // Blocks delivered to an input since set-up.
    unsigned long long getTickCount() const { return tickCount.load(std::memory_order_relaxed); }

    // Names of the stream's threads, as thread lists and debuggers show them.
    static constexpr const char* audioThreadName = "ofSoundAudio";
    static constexpr const char* watcherThreadName = "ofSoundWatch";

private:
    friend struct ofRtAudioCallbacks;

    std::string start(RtAudio& rtAudio, int device, int nInputChannels, int sampleRate, int bufferSize,
                      int nBuffers);
    void deliver(float* samples, unsigned int nFrames);  // audio thread
    void streamFailed(const char* reason);               // audio thread, from RtAudio's error callback
    void waitForBlockInProgress() const;
    void watchForFailure();  // body of the watcher thread
    void stopWatcher();
    void shutDownAudio();  // with controlMutex held

    std::unique_ptr<RtAudio> audio;
    std::mutex controlMutex;  // serialises set-up, close and the watcher's shut-down of `audio`

    // Shared with the audio thread.
    std::atomic<ofBaseSoundInput*> input{nullptr};
    std::atomic<bool> delivering{false};  // blocks may reach the input
    std::atomic<int> blocksInProgress{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> running{false};
    std::atomic<unsigned long long> tickCount{0};
    int inputChannels = 0;  // fixed while the stream is open
    int deviceId = 0;
    std::atomic<bool> failureClaimed{false};
    char failureText[256] = {};  // written once by the audio thread before `failed` is raised

    // The watcher sleeps until the stream fails or is closed.
    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool watchQuit = false;
    bool watchFailure = false;
    std::thread watcher;
};
