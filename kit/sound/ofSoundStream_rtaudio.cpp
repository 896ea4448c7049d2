#include "ofSoundStream_rtaudio.h"

#include <RtAudio.h>
#include <alsa/asoundlib.h>
#include <pthread.h>

#include <condition_variable>
#include <cstring>
#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "ofBaseSoundInput.h"
#include "ofSoundDefaultSource_pulse.h"
#include "ofLog.h"

namespace {

const char* const kModule = "ofSoundStream";
using Clock = std::chrono::steady_clock;

// ALSA prints its configuration complaints straight to stderr ("cannot find card '0'" and the like) when
// there is no card; the stream reports what matters itself.
void silenceAlsa(const char*, int, const char*, int, const char*, ...) {}

void quietenAudioLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(silenceAlsa); });
}

// An RtAudio on `api` that has at least one device, made quietly; null when the API is unusable here or
// has no device (for a sound server: when it is not running).
std::unique_ptr<RtAudio> openAudioSystem(RtAudio::Api api) {
    quietenAudioLibraries();
    try {
        auto audio = std::make_unique<RtAudio>(api);
        audio->showWarnings(false);
        if (audio->getDeviceCount() > 0) return audio;
    } catch (const std::exception&) {
        // Unusable here.
    }
    return nullptr;
}

// RtAudio's own choice of audio system: the first compiled API that has any device. Null when none has
// one (no server and no card).
std::unique_ptr<RtAudio> openAnyAudioSystem() {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    for (RtAudio::Api api : apis) {
        if (api == RtAudio::RTAUDIO_DUMMY) continue;
        if (std::unique_ptr<RtAudio> audio = openAudioSystem(api)) return audio;
    }
    return nullptr;
}

// The input device named `wanted`, else the default input device, else the first device with an input;
// -1 when no device can record.
int findInputDevice(RtAudio& audio, const std::string& wanted) {
    const unsigned int count = audio.getDeviceCount();
    if (!wanted.empty()) {
        for (unsigned int i = 0; i < count; ++i) {
            RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
            if (info.probed && info.inputChannels > 0 && info.name == wanted) return static_cast<int>(i);
        }
    }
    const unsigned int preferred = audio.getDefaultInputDevice();
    if (preferred < count) {
        RtAudio::DeviceInfo info = audio.getDeviceInfo(preferred);
        if (info.probed && info.inputChannels > 0) return static_cast<int>(preferred);
    }
    for (unsigned int i = 0; i < count; ++i) {
        RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
        if (info.probed && info.inputChannels > 0) return static_cast<int>(i);
    }
    return -1;
}

// RtAudio's messages end in a full stop; ours go on after them.
std::string clause(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
}

// An error RtAudio reported through the callback while this (control) thread was calling into it.
thread_local std::string tlsControlError;

std::string takeControlError() {
    std::string text;
    text.swap(tlsControlError);
    return text.empty() ? std::string("unknown error") : text;
}

void waitForZero(const std::atomic<int>& count) {
    while (count.load() != 0) std::this_thread::yield();
}

struct StreamSettings {
    RtAudio::Api api = RtAudio::UNSPECIFIED;  // unspecified: RtAudio's own choice
    int nInputChannels = 0;
    int sampleRate = 0;
    int bufferSize = 0;
    int nBuffers = 0;
};

}  // namespace

// One opened RtAudio stream. Its audio thread reaches the stream's state only between the checks of
// `attached` and `delivering` and the decrement of `callsInProgress`; retiring the session clears the
// flags and waits for that count, after which the audio thread touches nothing but this session, however
// late it wakes up. The session itself lives as long as its RtAudio may still call back (see retire).
struct ofRtAudioSession {
    explicit ofRtAudioSession(ofRtAudioStreamState* owner) : state(owner) {}

    ofRtAudioStreamState* const state;
    std::unique_ptr<RtAudio> audio;
    std::string deviceName;
    int deviceId = 0;
    int inputChannels = 0;

    std::atomic<bool> attached{true};     // the audio thread may reach `state`
    std::atomic<bool> delivering{false};  // blocks may reach the input
    std::atomic<int> callsInProgress{0};
    std::atomic<bool> failureClaimed{false};
    std::atomic<bool> failed{false};
    char failureText[256] = {};  // written once by the audio thread before `failed` is raised

    void deliver(float* samples, unsigned int nFrames);  // audio thread
    void fail(const char* reason);                       // audio thread, from RtAudio's error callback
};

struct ofRtAudioStreamState {
    // Shared with the audio thread of whichever session is open.
    std::atomic<ofBaseSoundInput*> input{nullptr};
    std::atomic<unsigned long long> tickCount{0};
    std::atomic<bool> running{false};

    // Guards what follows. Never held across a call into RtAudio: its audio thread reports a failure
    // with RtAudio's own lock held and then takes this one.
    std::mutex mutex;
    std::condition_variable wake;  // the watcher: failure or quit; close(): the watcher is done
    std::shared_ptr<ofRtAudioSession> session;  // the open stream, if any
    StreamSettings settings;                    // how to open it again
    bool quit = false;
    bool watcherDone = false;
};

namespace {

// The session whose audio thread is running on this thread (set by the data callback), so RtAudio's error
// callback, which carries no user pointer, knows which stream failed. Null on every other thread.
thread_local ofRtAudioSession* tlsAudioThreadSession = nullptr;

}  // namespace

struct ofRtAudioCallbacks {
    static int data(void* output, void* input, unsigned int nFrames, double, RtAudioStreamStatus, void* user) {
        auto* session = static_cast<ofRtAudioSession*>(user);
        if (tlsAudioThreadSession != session) {
            // First block on this thread: name it for debuggers and thread lists.
            tlsAudioThreadSession = session;
            pthread_setname_np(pthread_self(), ofRtAudioSoundStream::audioThreadName);
        }
        (void)output;  // input-only stream
        session->deliver(static_cast<float*>(input), nFrames);
        return 0;
    }

    static void error(RtAudioError::Type, const std::string& text) {
        if (ofRtAudioSession* session = tlsAudioThreadSession) {
            session->fail(text.c_str());
        } else {
            tlsControlError = text;
        }
    }
};

// The in-progress count pairs with retire(): either retire() sees this block in progress and waits for
// it, or this block sees `delivering` already cleared and leaves the input and the state alone.
void ofRtAudioSession::deliver(float* samples, unsigned int nFrames) {
    callsInProgress.fetch_add(1);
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
// and wakes the watcher; the rest are ignored.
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

namespace {

void stopAndClose(RtAudio& audio) {
    try {
        if (audio.isStreamRunning()) audio.abortStream();
        if (audio.isStreamOpen()) audio.closeStream();
    } catch (const std::exception& e) {
        ofLogWarning(kModule) << "closing the audio input: " << e.what();
    }
}

// Stops the session's deliveries at once, then stops and closes its RtAudio stream, waiting until the
// deadline at most. True when it closed; false when RtAudio is still blocked in the sound server.
//
// A server that does not answer leaves RtAudio's audio thread inside its read, holding RtAudio's own
// lock, and the stop waiting for that lock. Nothing can cancel either, and freeing the RtAudio object or
// the session under them would hand freed memory to the audio thread the moment the server answers
// again. So the close goes on in a helper thread that owns the session (and with it the RtAudio object):
// if the server answers, the helper finishes the close and frees both; if it never does, they are never
// freed, which at program exit is the honest end. Meanwhile the cleared flags keep the woken audio
// thread away from the input and the stream's state, which the caller is free to release.
bool retire(const std::shared_ptr<ofRtAudioSession>& session, Clock::time_point deadline) {
    session->delivering.store(false);
    session->attached.store(false);
    waitForZero(session->callsInProgress);
    if (!session->audio) return true;

    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    std::thread closer([session, closed] {
        stopAndClose(*session->audio);
        closed->set_value();
    });
    pthread_setname_np(closer.native_handle(), ofRtAudioSoundStream::closerThreadName);
    if (done.wait_until(deadline) == std::future_status::ready) {
        closer.join();
        return true;
    }
    closer.detach();
    return false;
}

// A started stream on the default input (not yet delivering), or the reason there is none.
struct OpenAttempt {
    std::shared_ptr<ofRtAudioSession> session;
    std::string failure;
};

// Opens and starts the default input as `settings` asks. RtAudio reports some failures by exception and,
// once the error callback is set, others through it.
OpenAttempt openSession(ofRtAudioStreamState& state, const StreamSettings& settings) {
    OpenAttempt attempt;
    std::unique_ptr<RtAudio> rtAudio =
        settings.api == RtAudio::UNSPECIFIED ? openAnyAudioSystem() : openAudioSystem(settings.api);
    if (!rtAudio) {
        attempt.failure = "no audio input device found (no sound server or card)";
        return attempt;
    }
    auto session = std::make_shared<ofRtAudioSession>(&state);
    session->inputChannels = settings.nInputChannels;
    std::string problem;
    try {
        // RtAudio would open PulseAudio's default source by name; the server's answer for this client
        // also honours what the client picked (see ofSoundDefaultSource_pulse.h).
        std::string wanted;
        if (rtAudio->getCurrentApi() == RtAudio::LINUX_PULSE) {
            wanted = ofPulseDefaultSourceDescription(ofRtAudioSoundStream::closeTimeLimit);
        }
        const int device = findInputDevice(*rtAudio, wanted);
        if (device < 0) {
            attempt.failure = "no audio input device found";
            return attempt;
        }
        session->deviceId = device;
        session->deviceName = rtAudio->getDeviceInfo(static_cast<unsigned int>(device)).name;

        RtAudio::StreamParameters parameters;
        parameters.deviceId = static_cast<unsigned int>(device);
        parameters.nChannels = static_cast<unsigned int>(settings.nInputChannels);
        RtAudio::StreamOptions options;
        options.numberOfBuffers = settings.nBuffers > 0 ? static_cast<unsigned int>(settings.nBuffers) : 0;
        unsigned int frames = static_cast<unsigned int>(settings.bufferSize);
        tlsControlError.clear();
        rtAudio->openStream(nullptr, &parameters, RTAUDIO_FLOAT32, static_cast<unsigned int>(settings.sampleRate),
                            &frames, &ofRtAudioCallbacks::data, session.get(), &options, &ofRtAudioCallbacks::error);
        if (!rtAudio->isStreamOpen()) {
            problem = takeControlError();
        } else {
            if (frames != static_cast<unsigned int>(settings.bufferSize)) {
                ofLogWarning(kModule) << "the audio input delivers " << frames << " frames per buffer instead of "
                                      << settings.bufferSize;
            }
            rtAudio->startStream();
            if (!rtAudio->isStreamRunning()) problem = takeControlError();
        }
    } catch (const std::exception& e) {
        problem = e.what();
    }
    session->audio = std::move(rtAudio);
    if (!problem.empty()) {
        attempt.failure = "cannot open audio input \"" + session->deviceName + "\": " + clause(problem);
        retire(session, Clock::now() + ofRtAudioSoundStream::closeTimeLimit);
        return attempt;
    }
    attempt.session = std::move(session);
    return attempt;
}

// Body of the watcher thread: from set-up until close, waits for the open stream to fail; then shuts it
// down and opens the default input of the same audio system again every reopenInterval until it is back.
void watch(const std::shared_ptr<ofRtAudioStreamState> state) {
    std::unique_lock<std::mutex> lock(state->mutex);
    auto failedOrQuit = [&] {
        return state->quit || (state->session && state->session->failed.load(std::memory_order_acquire));
    };
    while (true) {
        state->wake.wait(lock, failedOrQuit);
        if (state->quit) break;

        std::shared_ptr<ofRtAudioSession> lost = std::move(state->session);
        lock.unlock();
        // Logged before the stream says it stopped, so whoever sees it stopped also sees the line.
        ofLogError(kModule) << "audio input lost (" << clause(lost->failureText) << "); trying to open it again every "
                            << ofRtAudioSoundStream::reopenInterval.count() / 1000 << " s";
        state->running.store(false);
        retire(lost, Clock::now() + ofRtAudioSoundStream::closeTimeLimit);  // a dead server answers at once
        lost.reset();
        lock.lock();

        while (!state->session) {
            if (state->wake.wait_for(lock, ofRtAudioSoundStream::reopenInterval, [&] { return state->quit; })) break;
            const StreamSettings settings = state->settings;
            lock.unlock();
            OpenAttempt attempt = openSession(*state, settings);  // quiet: failing is expected until it's back
            // Logged before the stream says it runs again, as the loss is logged before it says it stopped.
            if (attempt.session) {
                ofLogNotice(kModule) << "audio input back: capturing from \"" << attempt.session->deviceName << "\"";
            }
            lock.lock();
            if (!attempt.session) continue;
            if (state->quit) {  // closed while opening: this stream was never handed out
                lock.unlock();
                retire(attempt.session, Clock::now() + ofRtAudioSoundStream::closeTimeLimit);
                lock.lock();
                break;
            }
            state->session = attempt.session;
            attempt.session->delivering.store(true);
            state->running.store(true);
        }
        if (state->quit) break;
    }
    state->watcherDone = true;
    state->wake.notify_all();
}

}  // namespace

ofRtAudioSoundStream::ofRtAudioSoundStream() : state(std::make_shared<ofRtAudioStreamState>()) {}
ofRtAudioSoundStream::~ofRtAudioSoundStream() { close(); }

void ofRtAudioSoundStream::listDevices() {
    std::unique_ptr<RtAudio> probe = openAnyAudioSystem();
    if (!probe) {
        ofLogNotice(kModule) << "no audio devices found";
        return;
    }
    const std::string api = RtAudio::getApiDisplayName(probe->getCurrentApi());
    const unsigned int count = probe->getDeviceCount();
    for (unsigned int i = 0; i < count; ++i) {
        try {
            RtAudio::DeviceInfo info = probe->getDeviceInfo(i);
            ofLogNotice(kModule) << api << " device " << i << ": \"" << info.name << "\" [in:" << info.inputChannels
                                 << " out:" << info.outputChannels << "]"
                                 << (info.isDefaultInput ? " (default in)" : "")
                                 << (info.isDefaultOutput ? " (default out)" : "");
        } catch (const std::exception& e) {
            ofLogNotice(kModule) << api << " device " << i << ": cannot be queried: " << e.what();
        }
    }
}

bool ofRtAudioSoundStream::setup(int nOutputChannels, int nInputChannels, int sampleRate, int bufferSize,
                                 int nBuffers) {
    close();  // a stream opened by an earlier set-up goes first

    if (nInputChannels <= 0 || sampleRate <= 0 || bufferSize <= 0) {
        ofLogError(kModule) << "cannot open an input with " << nInputChannels << " channels at " << sampleRate
                            << " Hz and " << bufferSize << " frames per buffer";
        return false;
    }
    if (nOutputChannels > 0) {
        ofLogWarning(kModule) << "sound output is not supported; opening the input only";
    }

    // A fresh state: a watcher or a close left behind by a server that did not answer keeps the old one.
    auto fresh = std::make_shared<ofRtAudioStreamState>();
    fresh->input.store(state->input.load());
    state = fresh;

    StreamSettings settings;
    settings.nInputChannels = nInputChannels;
    settings.sampleRate = sampleRate;
    settings.bufferSize = bufferSize;
    settings.nBuffers = nBuffers;
    OpenAttempt attempt = openSession(*state, settings);
    if (!attempt.session) {
        ofLogError(kModule) << attempt.failure << "; running without sound input";
        return false;
    }
    settings.api = attempt.session->audio->getCurrentApi();  // a lost input is looked for there again
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->settings = settings;
        state->session = attempt.session;
    }
    attempt.session->delivering.store(true);
    state->running.store(true);
    // A failure reported before the watcher starts is already noted when it does.
    watcher = std::thread(watch, state);
    pthread_setname_np(watcher.native_handle(), watcherThreadName);
    ofLogNotice(kModule) << "capturing from \"" << attempt.session->deviceName << "\": " << nInputChannels
                         << " channel(s), " << sampleRate << " Hz, " << bufferSize << " frames per buffer";
    return true;
}

bool ofRtAudioSoundStream::onOwnAudioThread() const {
    return tlsAudioThreadSession != nullptr && tlsAudioThreadSession->state == state.get();
}

void ofRtAudioSoundStream::setInput(ofBaseSoundInput* soundInput) {
    state->input.store(soundInput);
    if (onOwnAudioThread()) return;
    std::shared_ptr<ofRtAudioSession> session;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        session = state->session;
    }
    if (session) waitForZero(session->callsInProgress);
}

void ofRtAudioSoundStream::close() {
    if (onOwnAudioThread()) {
        ofLogError(kModule) << "close() called from the audio thread; ignored";
        return;
    }
    const Clock::time_point deadline = Clock::now() + closeTimeLimit;
    std::shared_ptr<ofRtAudioSession> session;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->quit = true;
        session.swap(state->session);
    }
    state->wake.notify_all();
    state->running.store(false);
    const bool closed = !session || retire(session, deadline);
    const bool watcherStopped = stopWatcher(deadline);
    if (!closed || !watcherStopped) {
        ofLogError(kModule) << "the sound server did not answer within " << closeTimeLimit.count()
                            << " ms; the audio input was left open";
    }
}

// Waits for the watcher until the deadline; one busy in an unanswered call into the sound server is left
// to finish on its own (it holds the state it needs and does nothing more once it sees `quit`).
bool ofRtAudioSoundStream::stopWatcher(Clock::time_point deadline) {
    if (!watcher.joinable()) return true;
    bool done;
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        done = state->wake.wait_until(lock, deadline, [this] { return state->watcherDone; });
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
