#include "ofSoundSession_rtaudio.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <future>
#include <thread>

#include "ofBaseSoundInput.h"
#include "ofLog.h"
#include "ofSoundStreamLimits_rtaudio.h"

namespace {

using Clock = std::chrono::steady_clock;

// An error RtAudio reported through the callback while this thread (the worker) was calling into it.
thread_local std::string tlsControlError;

// The session whose audio thread is running on this thread (set by the data callback), so RtAudio's error
// callback, which carries no user pointer, knows which stream failed. Null on every other thread.
thread_local ofRtAudioSession* tlsAudioThreadSession = nullptr;

}  // namespace

int ofRtAudioCallbacks::onData(void* output, void* input, unsigned int nFrames, double, RtAudioStreamStatus,
                             void* user) {
    auto* session = static_cast<ofRtAudioSession*>(user);
    if (tlsAudioThreadSession != session) {
        // First block on this thread: name it for debuggers and thread lists.
        tlsAudioThreadSession = session;
        pthread_setname_np(pthread_self(), ofRtAudioStreamLimits::audioThreadName);
    }
    (void)output;  // input-only stream
    session->deliver(static_cast<float*>(input), nFrames);
    return 0;
}

void ofRtAudioCallbacks::onError(RtAudioError::Type, const std::string& text) {
    if (ofRtAudioSession* session = tlsAudioThreadSession) {
        session->fail(text.c_str());
    } else {
        tlsControlError = text;
    }
}

void ofRtAudioCallbacks::onPulseData(void* user, float* samples, unsigned int nFrames) {
    onData(nullptr, samples, nFrames, 0, 0, user);
}

void ofRtAudioCallbacks::onPulseError(void* user, const char* reason) {
    static_cast<ofRtAudioSession*>(user)->fail(reason);
}

bool ofRtAudioOnAudioThreadOf(const ofRtAudioStreamState* state) {
    return tlsAudioThreadSession != nullptr && tlsAudioThreadSession->state == state;
}

void ofRtAudioClearControlError() { tlsControlError.clear(); }

std::string ofRtAudioTakeControlError() {
    std::string text;
    text.swap(tlsControlError);
    return text.empty() ? std::string("unknown error") : text;
}

// The in-progress count pairs with retire(): either retire() sees this block in progress and waits for
// it, or this block sees `delivering` already cleared and leaves the input and the state alone.
void ofRtAudioSession::deliver(float* samples, unsigned int nFrames) {
    callsInProgress.fetch_add(1);
    blocks.fetch_add(1, std::memory_order_relaxed);
    if (delivering.load() && !failed.load(std::memory_order_acquire) && samples != nullptr) {
        if (ofBaseSoundInput* target = state->input.load()) {
            const unsigned long long tick = state->tickCount.load(std::memory_order_relaxed);
            target->audioIn(samples, static_cast<int>(nFrames), inputChannels, deviceId, tick);
            state->tickCount.store(tick + 1, std::memory_order_relaxed);
        }
    }
    callsInProgress.fetch_sub(1);
}

// RtAudio keeps calling back after a read error (the server is gone), so the first error stops delivery
// and wakes the watcher; the rest are ignored. The watcher reports a gone server this way too, when the
// audio thread cannot.
void ofRtAudioSession::fail(const char* reason) {
    if (failureClaimed.exchange(true)) return;
    std::strncpy(failureText, reason, sizeof(failureText) - 1);
    failureText[sizeof(failureText) - 1] = '\0';
    failed.store(true, std::memory_order_release);
    callsInProgress.fetch_add(1);
    if (attached.load()) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->wake.notify_all();
    }
    callsInProgress.fetch_sub(1);
}

void ofRtAudioSession::awaitCallsEnded() const {
    while (callsInProgress.load() != 0) std::this_thread::yield();
}

namespace {

void stopAndClose(RtAudio& audio) {
    try {
        if (audio.isStreamRunning()) audio.abortStream();
        if (audio.isStreamOpen()) audio.closeStream();
    } catch (const std::exception& e) {
        ofLogWarning(ofRtAudioStreamLimits::logModule) << "closing the audio input: " << e.what();
    }
}

}  // namespace

// A server that does not answer leaves RtAudio's audio thread inside its read, holding RtAudio's own
// lock, and the stop waiting for that lock. Nothing can cancel either, and freeing the RtAudio object or
// the session under them would hand freed memory to the audio thread the moment the server answers
// again. So the close goes on in a helper thread that owns the session (and with it the RtAudio object):
// if the server answers, the helper finishes the close and frees both; if it never does, they are never
// freed, which at program exit is the honest end. Meanwhile the cleared flags keep the woken audio
// thread away from the input and the stream's state, which the caller is free to release.
bool ofRtAudioRetire(const std::shared_ptr<ofRtAudioSession>& session, Clock::time_point deadline) {
    session->delivering.store(false);
    session->attached.store(false);
    session->awaitCallsEnded();
    if (session->pulseCapture) {
        session->pulseCapture->stop();  // never waits for the server
        return true;
    }
    if (!session->audio) return true;

    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    std::thread closer([session, closed] {
        stopAndClose(*session->audio);
        closed->set_value();
    });
    pthread_setname_np(closer.native_handle(), ofRtAudioStreamLimits::closerThreadName);
    if (done.wait_until(deadline) == std::future_status::ready) {
        closer.join();
        return true;
    }
    closer.detach();
    return false;
}
