#pragma once
// One opened input stream (a session) and the state the stream's threads share, with the retirement that
// ends a session whatever its audio system does.
//
// Threads:
// - The audio thread (RtAudio's, or the PulseAudio reading thread of ofSoundCapture_pulse.h) calls only
//   the callbacks of ofRtAudioCallbacks, which run deliver() or fail(): no lock but, once per session, the
//   state's mutex in fail(); no allocation; never waits.
// - The worker (ofSoundWorker_rtaudio.h) and the control thread (ofSoundStream_rtaudio.h) retire
//   sessions. retire() waits for the deliveries in progress (one block's handling) and then for the audio
//   system's close at most until its deadline; a close that does not finish by then goes on in a helper
//   thread that keeps the session alive.

#include <RtAudio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ofSoundCapture_pulse.h"
#include "ofSoundServer_pulse.h"

class ofBaseSoundInput;
struct ofRtAudioStreamState;

struct ofRtAudioStreamSettings {
    RtAudio::Api api = RtAudio::UNSPECIFIED;  // unspecified: RtAudio's own choice
    int nInputChannels = 0;
    int sampleRate = 0;
    int bufferSize = 0;
    int nBuffers = 0;
};

// One opened stream. Its audio thread reaches the stream's state only between the checks of `attached`
// and `delivering` and the decrement of `callsInProgress`; retiring the session clears the flags and
// waits for that count, after which the audio thread touches nothing but this session, however late it
// wakes up. The session itself lives as long as its audio system may still call back (see retire).
struct ofRtAudioSession {
    explicit ofRtAudioSession(ofRtAudioStreamState* owner) : state(owner) {}

    ofRtAudioStreamState* const state;
    std::unique_ptr<RtAudio> audio;
    std::unique_ptr<ofPulseCapture> pulseCapture;  // instead of RtAudio, on a server RtAudio cannot use
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    std::string deviceName;
    int deviceId = 0;
    int inputChannels = 0;
    std::optional<ofPulseServerId> pulseServer;  // the PulseAudio server the stream was opened on

    std::atomic<bool> attached{true};     // the audio thread may reach `state`
    std::atomic<bool> delivering{false};  // blocks may reach the input
    std::atomic<int> callsInProgress{0};
    std::atomic<unsigned long long> blocks{0};  // every block the audio system delivered, for the stall watch
    std::atomic<bool> failureClaimed{false};
    std::atomic<bool> failed{false};
    char failureText[256] = {};  // written once by the audio thread before `failed` is raised

    void deliver(float* samples, unsigned int nFrames);  // audio thread
    void fail(const char* reason);                       // audio thread, or the stall watch
    void awaitCallsEnded() const;                        // until no call from the audio thread is in progress
};

struct ofRtAudioStreamState {
    // Shared with the audio thread of whichever session is open.
    std::atomic<ofBaseSoundInput*> input{nullptr};
    std::atomic<unsigned long long> tickCount{0};
    std::atomic<bool> running{false};

    // Guards what follows. Never held across a call into RtAudio: its audio thread reports a failure
    // with RtAudio's own lock held and then takes this one.
    std::mutex mutex;
    std::condition_variable wake;  // the worker: a job, a failure or quit; the control thread: a job done
    std::shared_ptr<ofRtAudioSession> session;  // the open stream, if any
    ofRtAudioStreamSettings settings;           // how to open it (again)
    unsigned listingsAsked = 0;
    unsigned listingsDone = 0;
    bool captureWanted = false;  // set up: the worker opens the input, and opens it again after a loss
    bool captureTried = false;   // the first try has ended (and handed its stream out if it worked)
    bool quit = false;
    bool workerDone = false;

    // Control thread only: a wait for the worker ran out, so the next ones don't wait.
    bool gaveUpWaiting = false;
};

// What the audio systems call back; the session is their user pointer.
struct ofRtAudioCallbacks {
    static int onData(void* output, void* input, unsigned int nFrames, double, RtAudioStreamStatus, void* user);
    static void onError(RtAudioError::Type, const std::string& text);
    // The same for a stream recorded without RtAudio.
    static void onPulseData(void* user, float* samples, unsigned int nFrames);
    static void onPulseError(void* user, const char* reason);
};

// True on the audio thread of a session of `state`.
bool ofRtAudioOnAudioThreadOf(const ofRtAudioStreamState* state);

// An error RtAudio reported through the error callback while this thread (the worker) was calling into
// it: cleared before a call, taken after it ("unknown error" when none came).
void ofRtAudioClearControlError();
std::string ofRtAudioTakeControlError();

// Stops the session's deliveries at once, then stops and closes its audio system's stream, waiting until
// the deadline at most. True when it closed; false when RtAudio is still blocked in the sound server.
bool ofRtAudioRetire(const std::shared_ptr<ofRtAudioSession>& session, std::chrono::steady_clock::time_point deadline);
