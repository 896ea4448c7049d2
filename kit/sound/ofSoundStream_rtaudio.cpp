#include "ofSoundStream_rtaudio.h"

#include <pthread.h>

#include "ofLog.h"
#include "ofSoundSession_rtaudio.h"
#include "ofSoundStreamLimits_rtaudio.h"
#include "ofSoundWorker_rtaudio.h"

namespace {

const char* const kModule = ofRtAudioStreamLimits::logModule;
using Clock = std::chrono::steady_clock;

}  // namespace

ofRtAudioSoundStream::ofRtAudioSoundStream() : state(std::make_shared<ofRtAudioStreamState>()) {}
ofRtAudioSoundStream::~ofRtAudioSoundStream() { close(); }

// A fresh state for each worker: a worker or a close left behind by a server that did not answer keeps the
// old one.
void ofRtAudioSoundStream::startWorker() {
    if (watcher.joinable()) return;
    auto fresh = std::make_shared<ofRtAudioStreamState>();
    fresh->input.store(state->input.load());
    state = fresh;
    watcher = std::thread([worker = ofRtAudioWorker(state)]() mutable { worker.run(); });
    pthread_setname_np(watcher.native_handle(), ofRtAudioStreamLimits::watcherThreadName);
}

// Waits until the worker has done a job, at most answerTimeLimit; after one wait ran out, not at all (the
// worker is still stuck on the server). The one line says what the user will see.
bool ofRtAudioSoundStream::awaitWorker(const char* job, const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(state->mutex);
    if (state->gaveUpWaiting) return done();
    if (state->wake.wait_for(lock, ofRtAudioStreamLimits::answerTimeLimit, done)) return true;
    state->gaveUpWaiting = true;
    lock.unlock();
    ofLogWarning(kModule) << "the sound server did not answer within " << ofRtAudioStreamLimits::answerTimeLimit.count()
                          << " ms (" << job
                          << "); capture starts when it does";
    return false;
}

void ofRtAudioSoundStream::listDevices() {
    startWorker();
    unsigned ticket;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        ticket = ++state->listingsAsked;
    }
    state->wake.notify_all();
    awaitWorker("listing the devices", [this, ticket] { return state->listingsDone >= ticket; });
}

bool ofRtAudioSoundStream::setup(int nOutputChannels, int nInputChannels, int sampleRate, int bufferSize,
                                 int nBuffers) {
    bool setUpBefore;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        setUpBefore = state->captureWanted;
    }
    if (setUpBefore) close();  // a stream opened by an earlier set-up goes first

    if (nInputChannels <= 0 || sampleRate <= 0 || bufferSize <= 0) {
        ofLogError(kModule) << "cannot open an input with " << nInputChannels << " channels at " << sampleRate
                            << " Hz and " << bufferSize << " frames per buffer";
        return false;
    }
    if (nOutputChannels > 0) {
        ofLogWarning(kModule) << "sound output is not supported; opening the input only";
    }

    startWorker();
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->settings.nInputChannels = nInputChannels;
        state->settings.sampleRate = sampleRate;
        state->settings.bufferSize = bufferSize;
        state->settings.nBuffers = nBuffers;
        state->captureWanted = true;
    }
    state->wake.notify_all();
    return awaitWorker("opening the input", [this] { return state->captureTried; }) && state->running.load();
}

bool ofRtAudioSoundStream::onOwnAudioThread() const { return ofRtAudioOnAudioThreadOf(state.get()); }

void ofRtAudioSoundStream::setInput(ofBaseSoundInput* soundInput) {
    state->input.store(soundInput);
    if (onOwnAudioThread()) return;
    std::shared_ptr<ofRtAudioSession> session;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        session = state->session;
    }
    if (session) session->awaitCallsEnded();
}

void ofRtAudioSoundStream::close() {
    if (onOwnAudioThread()) {
        ofLogError(kModule) << "close() called from the audio thread; ignored";
        return;
    }
    const Clock::time_point deadline = Clock::now() + ofRtAudioStreamLimits::closeTimeLimit;
    std::shared_ptr<ofRtAudioSession> session;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->quit = true;
        session.swap(state->session);
    }
    state->wake.notify_all();
    state->running.store(false);
    const bool closed = !session || ofRtAudioRetire(session, deadline);
    const bool workerStopped = stopWatcher(deadline);
    if (!closed) {
        ofLogError(kModule) << "the sound server did not answer within "
                            << ofRtAudioStreamLimits::closeTimeLimit.count()
                            << " ms; the audio input was left open";
    } else if (!workerStopped) {
        ofLogError(kModule) << "the sound server did not answer within "
                            << ofRtAudioStreamLimits::closeTimeLimit.count()
                            << " ms; the call waiting for it was left to end on its own";
    }
}

// Waits for the worker until the deadline; one busy in an unanswered call into the sound server is left
// to finish on its own (it holds the state it needs and does nothing more once it sees `quit`).
bool ofRtAudioSoundStream::stopWatcher(Clock::time_point deadline) {
    if (!watcher.joinable()) return true;
    bool done;
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        done = state->wake.wait_until(lock, deadline, [this] { return state->workerDone; });
    }
    if (done) {
        watcher.join();
    } else {
        watcher.detach();
    }
    return done;
}

bool ofRtAudioSoundStream::isRunning() const { return state->running.load(); }

unsigned long long ofRtAudioSoundStream::getTickCount() const {
    return state->tickCount.load(std::memory_order_relaxed);
}
