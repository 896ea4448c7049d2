#pragma once
// The sound stream's back end over RtAudio: opens the default input with 32-bit float samples and delivers
// each captured block to an ofBaseSoundInput on RtAudio's audio thread. A PulseAudio server that RtAudio
// cannot use (a source but no sink) is recorded from through its client library instead, on a reading
// thread of its own that stands in for RtAudio's (ofSoundCapture_pulse.h).
//
// Failures never throw: no device, no sound server or a stream that cannot be opened logs one error line
// and leaves the stream without input (no blocks arrive) until one can be opened.
//
// Every call into the audio system (listing, opening, opening again) runs on the stream's own worker
// thread, because a sound server that does not answer (stopped, hung) keeps such a call waiting for a
// minute. The calling thread waits for it at most answerTimeLimit; past that it logs one line and goes on,
// and the worker finishes the job whenever the server answers: the devices are listed, then capture
// starts. A stream without an input at set-up (no device, no server, a server without devices) is tried
// again every reopenInterval, quietly, and logs one line when capture starts.
//
// The sound server may go away while the stream runs (a desktop restarts PulseAudio or PipeWire now and
// then): RtAudio then keeps calling back in a tight loop. The stream notices, stops delivering at once, and
// the worker logs one error line, shuts the lost stream down and tries to open the default input of the
// same audio system again every reopenInterval, logging one line when capture is back.
//
// A sound server that stops answering while the stream runs leaves RtAudio's audio thread blocked in its
// read, with no error. When no block has come for stallTimeLimit the stream says so in one line and counts
// as not running until blocks flow again; while it is stalled the worker asks the server now and then,
// and a server that is gone or was started anew counts as a lost input (its dying can leave the read
// blocked for good instead of failing). RtAudio's stop is blocked behind that read too, so closing waits
// at most closeTimeLimit for RtAudio; past that it logs one line and returns, leaving the stuck stream to a
// helper thread that keeps alive everything RtAudio's threads may still touch (see ofSoundSession_rtaudio.h).
//
// Threads: every public call is made from one control thread (the main thread), never from inside a block.
// The audio thread only runs the delivery; it takes no lock and allocates nothing. listDevices() and
// setup() wait for the worker at most answerTimeLimit (and not at all once a wait has run out), close() at
// most closeTimeLimit in all, setInput() for the block in progress.
// The time limits and the threads' names are in ofSoundStreamLimits_rtaudio.h.
//
// The stream's files: this one (the control thread's side), ofSoundWorker_rtaudio.h (the worker, which
// makes every call into the audio system), ofSoundWatch_rtaudio.h (the stall and liveness watch),
// ofSoundSession_rtaudio.h (an opened stream, the shared state, and a session's retirement).

#include <chrono>
#include <functional>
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

    // Logs every audio device of the audio system in use at notice level (later, when the server is slow
    // to answer).
    void listDevices();

    // Opens the default input device and starts it; true when blocks will flow. False when that cannot be
    // done now: the stream then keeps trying. A second call replaces the stream opened by the first. Output
    // is not supported: output channels are ignored with a warning.
    bool setup(int nOutputChannels, int nInputChannels, int sampleRate, int bufferSize, int nBuffers);

    // Where the blocks go (null: nowhere). Once this returns, the previous input receives no further block.
    void setInput(ofBaseSoundInput* soundInput);

    // Stops and closes the stream. Once this returns no block is delivered; safe to call at any time.
    // Returns within about closeTimeLimit even when the sound server does not answer.
    void close();

    // True while blocks flow: from the moment capture starts until close(), the loss of the input or a
    // stall, and again from the moment the input is back.
    bool isRunning() const;
    // Blocks delivered to an input since set-up.
    unsigned long long getTickCount() const;

private:
    bool onOwnAudioThread() const;
    void startWorker();
    bool awaitWorker(const char* job, const std::function<bool()>& done);
    bool stopWatcher(std::chrono::steady_clock::time_point deadline);

    // Shared with the worker thread, which may outlive this object by the time an unanswered call into the
    // sound server takes (it is then left to finish on its own).
    std::shared_ptr<ofRtAudioStreamState> state;
    std::thread watcher;
};
