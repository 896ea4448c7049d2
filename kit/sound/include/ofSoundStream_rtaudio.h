#pragma once
// The sound stream's back end over RtAudio: opens the default input with 32-bit float samples and delivers
// each captured block to an ofBaseSoundInput on RtAudio's audio thread.
//
// Failures never throw: no device, no sound server or a stream that cannot be opened logs one error line
// and leaves the stream closed (no blocks arrive).
//
// The sound server may go away while the stream runs (a desktop restarts PulseAudio or PipeWire now and
// then): RtAudio then keeps calling back in a tight loop. The stream notices, stops delivering at once, and
// a watcher thread logs one error line, shuts the lost stream down and tries to open the default input of
// the same audio system again every 2 s, logging one line when capture is back.
//
// A sound server that stops answering (stopped, hung) leaves RtAudio's audio thread blocked in its read and
// RtAudio's stop blocked behind it. Closing therefore waits at most closeTimeLimit for RtAudio; past that
// it logs one line and returns, leaving the stuck stream to a helper thread that keeps alive everything
// RtAudio's threads may still touch (see the .cpp).
//
// Threads: every public call is made from one control thread (the main thread), never from inside a block.
// The audio thread only runs the delivery; it takes no lock and allocates nothing.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

class ofBaseSoundInput;
struct ofRtAudioStreamState;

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
    // Returns within about closeTimeLimit even when the sound server does not answer.
    void close();

    // True while blocks flow: from a successful set-up until close() or the loss of the input, and again
    // from the moment a lost input is back.
    bool isRunning() const;
    // Blocks delivered to an input since set-up.
    unsigned long long getTickCount() const;

    // Names of the stream's threads, as thread lists and debuggers show them.
    static constexpr const char* audioThreadName = "ofSoundAudio";
    static constexpr const char* watcherThreadName = "ofSoundWatch";
    static constexpr const char* closerThreadName = "ofSoundClose";

    // How long closing waits for the audio system, and how often a lost input is tried again.
    static constexpr std::chrono::milliseconds closeTimeLimit{1000};
    static constexpr std::chrono::milliseconds reopenInterval{2000};

private:
    bool onOwnAudioThread() const;
    bool stopWatcher(std::chrono::steady_clock::time_point deadline);

    // Shared with the watcher thread, which may outlive this object by the time an unanswered call into the
    // sound server takes (it is then left to finish on its own).
    std::shared_ptr<ofRtAudioStreamState> state;
    std::thread watcher;
};
