#pragma once
// The stream's worker thread: from the first listing or set-up until close, it makes every call into the
// audio system, one job at a time: lists the devices when asked; once set up, opens the default input and
// opens it again every reopenInterval while there is none (none yet, or lost); and has the open stream
// watched for a failure or a stall (ofSoundWatch_rtaudio.h).
//
// Threads: run() is the body of the worker thread and the only entry; the control thread hands it jobs
// through the shared state (ofSoundSession_rtaudio.h) and wakes it. A call into the audio system can wait
// for a minute when the sound server does not answer, so the worker holds the state's mutex only between
// such calls, never across one, and nobody waits for it for longer than their own time limit: a worker
// still busy at close is left to finish on its own, keeping the state it needs, and does nothing more once
// it sees `quit`.

#include <RtAudio.h>

#include <memory>
#include <mutex>

#include "ofSoundWatch_rtaudio.h"

struct ofRtAudioStreamState;

class ofRtAudioWorker {
public:
    explicit ofRtAudioWorker(std::shared_ptr<ofRtAudioStreamState> state);

    void run();

private:
    using Clock = std::chrono::steady_clock;
    using Lock = std::unique_lock<std::mutex>;

    bool wantsInput() const;
    bool hasJob() const;
    Clock::time_point nextLook() const;
    bool awaitAnsweringServer(Lock& lock, RtAudio::Api api);
    void listDevices(Lock& lock);
    void tryToOpen(Lock& lock);
    void dropLostInput(Lock& lock);

    const std::shared_ptr<ofRtAudioStreamState> state;
    Clock::time_point nextAttempt{};  // the first try is at once
    bool firstTryTold = false;
    bool captured = false;  // capture ran: a later start is the input coming back
    ofRtAudioStallWatch watch;  // the open stream's
};
