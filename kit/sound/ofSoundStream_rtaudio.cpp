#include "ofSoundStream_rtaudio.h"

#include <RtAudio.h>
#include <alsa/asoundlib.h>
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ofBaseSoundInput.h"
#include "ofSoundCapture_pulse.h"
#include "ofSoundServer_pulse.h"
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

// An RtAudio that has at least one device, or a PulseAudio server to record from without it, or why there
// is neither.
struct AudioSystem {
    std::unique_ptr<RtAudio> audio;
    bool pulseWithoutRtAudio = false;  // a server RtAudio must not be asked about, that has a source
    std::string failure = "no audio input device found (no sound server or card)";
    bool decisive = false;  // no other audio system is to be tried
    std::optional<ofPulseServerId> pulseServer;  // the PulseAudio server it talks to
};

// RtAudio on `api`, made quietly; none when the API is unusable here or has no device (for a sound
// server: when it is not running). A PulseAudio server is asked first whether RtAudio may list its
// devices at all (see ofSoundServer_pulse.h); one that is there but has no device or does not answer is
// where ALSA's default device leads too, so nothing else is tried then. One with a source but no sink is
// recorded from without RtAudio.
AudioSystem openAudioSystem(RtAudio::Api api) {
    quietenAudioLibraries();
    AudioSystem system;
    if (api == RtAudio::LINUX_PULSE) {
        ofPulseServerId server;
        switch (ofPulseServerStateNow(ofRtAudioSoundStream::answerTimeLimit, &server)) {
            case ofPulseServerState::absent:
                return system;
            case ofPulseServerState::notAnswering:
                system.failure = "the sound server does not answer";
                system.decisive = true;
                return system;
            case ofPulseServerState::withoutDevices:
                system.failure = "the sound server has no audio devices";
                system.decisive = true;
                return system;
            case ofPulseServerState::withoutSink:
                system.pulseWithoutRtAudio = true;
                system.decisive = true;
                system.pulseServer = server;
                return system;
            case ofPulseServerState::ready:
                system.pulseServer = server;
                break;
        }
    }
    try {
        auto audio = std::make_unique<RtAudio>(api);
        audio->showWarnings(false);
        if (audio->getDeviceCount() > 0) system.audio = std::move(audio);
    } catch (const std::exception&) {
        // Unusable here.
    }
    return system;
}

// RtAudio's own choice of audio system: the first compiled API that has any device. None when none has
// one (no server and no card).
AudioSystem openAnyAudioSystem() {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    for (RtAudio::Api api : apis) {
        if (api == RtAudio::RTAUDIO_DUMMY) continue;
        AudioSystem system = openAudioSystem(api);
        if (system.audio || system.pulseWithoutRtAudio || system.decisive) return system;
    }
    return AudioSystem();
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

// An error RtAudio reported through the callback while this thread (the worker) was calling into it.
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
    std::unique_ptr<ofPulseCapture> pulseCapture;  // instead of RtAudio, on a server RtAudio cannot use
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    std::string deviceName;
    int deviceId = 0;
    int inputChannels = 0;
    std::optional<ofPulseServerId> pulseServer;  // the PulseAudio server the stream was opened on

    std::atomic<bool> attached{true};     // the audio thread may reach `state`
    std::atomic<bool> delivering{false};  // blocks may reach the input
    std::atomic<int> callsInProgress{0};
    std::atomic<unsigned long long> blocks{0};  // every block RtAudio delivered, for the stall watch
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
    std::condition_variable wake;  // the worker: a job, a failure or quit; the control thread: a job done
    std::shared_ptr<ofRtAudioSession> session;  // the open stream, if any
    StreamSettings settings;                    // how to open it (again)
    unsigned listingsAsked = 0;
    unsigned listingsDone = 0;
    bool captureWanted = false;  // set up: the worker opens the input, and opens it again after a loss
    bool captureTried = false;   // the first try has ended (and handed its stream out if it worked)
    bool quit = false;
    bool workerDone = false;

    // Control thread only: a wait for the worker ran out, so the next ones don't wait.
    bool gaveUpWaiting = false;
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

    // The same for a stream recorded without RtAudio.
    static void pulseData(void* user, float* samples, unsigned int nFrames) {
        data(nullptr, samples, nFrames, 0, 0, user);
    }
    static void pulseError(void* user, const char* reason) { static_cast<ofRtAudioSession*>(user)->fail(reason); }
};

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

// Records from the server's default source without RtAudio.
OpenAttempt openPulseSession(ofRtAudioStreamState& state, const StreamSettings& settings,
                             std::optional<ofPulseServerId> server) {
    OpenAttempt attempt;
    auto session = std::make_shared<ofRtAudioSession>(&state);
    session->api = RtAudio::LINUX_PULSE;
    session->inputChannels = settings.nInputChannels;
    session->pulseServer = std::move(server);
    session->pulseCapture = std::make_unique<ofPulseCapture>();
    const std::string problem = session->pulseCapture->open(settings.nInputChannels, settings.sampleRate,
                                                            settings.bufferSize, ofRtAudioSoundStream::closeTimeLimit);
    session->deviceName = session->pulseCapture->sourceDescription();
    if (!problem.empty()) {
        attempt.failure = "cannot open audio input \"" + session->deviceName + "\": " + clause(problem);
        retire(session, Clock::now());
        return attempt;
    }
    session->pulseCapture->start(&ofRtAudioCallbacks::pulseData, &ofRtAudioCallbacks::pulseError, session.get());
    attempt.session = std::move(session);
    return attempt;
}

// Opens and starts the default input as `settings` asks. RtAudio reports some failures by exception and,
// once the error callback is set, others through it.
OpenAttempt openSession(ofRtAudioStreamState& state, const StreamSettings& settings) {
    OpenAttempt attempt;
    AudioSystem system = settings.api == RtAudio::UNSPECIFIED ? openAnyAudioSystem() : openAudioSystem(settings.api);
    if (system.pulseWithoutRtAudio) return openPulseSession(state, settings, std::move(system.pulseServer));
    if (!system.audio) {
        attempt.failure = system.failure;
        return attempt;
    }
    std::unique_ptr<RtAudio> rtAudio = std::move(system.audio);
    auto session = std::make_shared<ofRtAudioSession>(&state);
    session->api = rtAudio->getCurrentApi();
    session->inputChannels = settings.nInputChannels;
    session->pulseServer = system.pulseServer;
    std::string problem;
    try {
        // RtAudio would open PulseAudio's default source by name; the server's answer for this client
        // also honours what the client picked (see ofSoundServer_pulse.h).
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

// Logs every device of the audio system RtAudio would use, at notice level.
void logAudioDevices() {
    AudioSystem system = openAnyAudioSystem();
    if (system.pulseWithoutRtAudio) {
        const std::string api = RtAudio::getApiDisplayName(RtAudio::LINUX_PULSE);
        const std::vector<ofPulseSourceInfo> sources = ofPulseSources(ofRtAudioSoundStream::answerTimeLimit);
        for (size_t i = 0; i < sources.size(); ++i) {
            ofLogNotice(kModule) << api << " device " << i << ": \"" << sources[i].description
                                 << "\" [in:" << sources[i].channels << " out:0]"
                                 << (sources[i].isDefault ? " (default in)" : "");
        }
        if (sources.empty()) ofLogNotice(kModule) << "no audio devices found";
        return;
    }
    const std::unique_ptr<RtAudio> probe = std::move(system.audio);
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

// Blocks a running stream has delivered before a pause in them counts as a stall, and blocks that must
// come after a stall before it is over: a stream starts with one block and then often nothing for a second
// or two while the server fills its buffers, and a single block after a stall does not make it flow again.
constexpr unsigned long long kSteadyBlocks = 16;

// How often the worker looks at the open stream's block count.
constexpr std::chrono::milliseconds kStallCheckInterval{100};

// While the stream is stalled, how often the worker asks whether its sound server is still the one it was
// opened on, and how long it waits for the answer (a frozen server does not answer: it is waited for).
constexpr std::chrono::milliseconds kServerLookInterval{500};
constexpr std::chrono::milliseconds kServerLookTimeLimit{250};

// Why a stalled stream's PulseAudio server counts as gone, or null while it is there (or cannot tell).
const char* pulseServerGone(ofPulseServerProbe& probe) {
    switch (probe.ask(kServerLookTimeLimit)) {
        case ofPulseServerProbe::Answer::gone:
            return "the sound server is gone";
        case ofPulseServerProbe::Answer::replaced:
            return "the sound server was restarted";
        case ofPulseServerProbe::Answer::same:
        case ofPulseServerProbe::Answer::notAnswering:
            return nullptr;
    }
    return nullptr;
}

// The stream's worker thread: from the first listing or set-up until close, does every call into the
// audio system, one job at a time: lists the devices when asked; once set up, opens the default input and
// opens it again every reopenInterval while there is none (none yet, or lost); and watches the open
// stream for a failure or a stall.
class StreamWorker {
public:
    explicit StreamWorker(std::shared_ptr<ofRtAudioStreamState> state) : state(std::move(state)) {}

    void run() {
        Lock lock(state->mutex);
        while (true) {
            state->wake.wait_until(lock, nextLook(), [this] { return hasJob(); });
            if (state->quit) break;
            if (state->listingsDone < state->listingsAsked) {
                listDevices(lock);
            } else if (state->session && state->session->failed.load(std::memory_order_acquire)) {
                dropLostInput(lock);
            } else if (wantsInput() && Clock::now() >= nextAttempt) {
                tryToOpen(lock);
            } else if (state->session) {
                watchForStall(lock);
            }
        }
        state->workerDone = true;
        state->wake.notify_all();
    }

private:
    using Lock = std::unique_lock<std::mutex>;

    bool wantsInput() const { return state->captureWanted && !state->session; }

    bool hasJob() const {
        return state->quit || state->listingsDone < state->listingsAsked ||
               (state->session && state->session->failed.load(std::memory_order_acquire)) ||
               (wantsInput() && Clock::now() >= nextAttempt);
    }

    Clock::time_point nextLook() const {
        if (state->session) return Clock::now() + kStallCheckInterval;
        if (state->captureWanted) return nextAttempt;
        return Clock::now() + std::chrono::hours(1);
    }

    // A PulseAudio server that is there but does not answer would keep RtAudio waiting for a minute per
    // call, and the audio systems tried after it go through it too: wait for it, asking again every
    // reopenInterval. False when the stream closed meanwhile.
    bool awaitAnsweringServer(Lock& lock, RtAudio::Api api) {
        if (api != RtAudio::UNSPECIFIED && api != RtAudio::LINUX_PULSE) return true;
        while (!state->quit) {
            lock.unlock();
            const ofPulseServerState server = ofPulseServerStateNow(ofRtAudioSoundStream::answerTimeLimit);
            lock.lock();
            if (server != ofPulseServerState::notAnswering) return !state->quit;
            state->wake.wait_for(lock, ofRtAudioSoundStream::reopenInterval, [this] { return state->quit; });
        }
        return false;
    }

    void listDevices(Lock& lock) {
        const unsigned asked = state->listingsAsked;
        if (!awaitAnsweringServer(lock, RtAudio::UNSPECIFIED)) return;
        lock.unlock();
        logAudioDevices();
        lock.lock();
        state->listingsDone = asked;
        state->wake.notify_all();
    }

    void tryToOpen(Lock& lock) {
        const StreamSettings settings = state->settings;
        if (!awaitAnsweringServer(lock, settings.api)) return;
        lock.unlock();
        OpenAttempt attempt = openSession(*state, settings);
        // Logged before the stream says it runs, as a loss is logged before it says it stopped. Only the
        // first failure is told: failing is expected until a device or server appears.
        if (attempt.session && captured) {
            ofLogNotice(kModule) << "audio input back: capturing from \"" << attempt.session->deviceName << "\"";
        } else if (attempt.session) {
            ofLogNotice(kModule) << "capturing from \"" << attempt.session->deviceName << "\": "
                                 << settings.nInputChannels << " channel(s), " << settings.sampleRate << " Hz, "
                                 << settings.bufferSize << " frames per buffer";
        } else if (!firstTryTold) {
            ofLogError(kModule) << attempt.failure << "; running without sound input, trying again every "
                                << ofRtAudioSoundStream::reopenInterval.count() / 1000 << " s";
        }
        firstTryTold = true;
        lock.lock();
        state->captureTried = true;
        state->wake.notify_all();
        if (state->quit) {  // closed while opening: this stream was never handed out
            if (attempt.session) {
                lock.unlock();
                retire(attempt.session, Clock::now() + ofRtAudioSoundStream::closeTimeLimit);
                lock.lock();
            }
            return;
        }
        if (!attempt.session) {
            nextAttempt = Clock::now() + ofRtAudioSoundStream::reopenInterval;
            return;
        }
        state->settings.api = attempt.session->api;  // a lost input is looked for there
        state->session = attempt.session;
        attempt.session->delivering.store(true);
        state->running.store(true);
        captured = true;
        startStallWatch(settings);
    }

    // RtAudio reported a failure of the open stream (the server went away).
    void dropLostInput(Lock& lock) {
        std::shared_ptr<ofRtAudioSession> lost = std::move(state->session);
        serverProbe.reset();
        lock.unlock();
        // Logged before the stream says it stopped, so whoever sees it stopped also sees the line.
        ofLogError(kModule) << "audio input lost (" << clause(lost->failureText) << "); trying to open it again every "
                            << ofRtAudioSoundStream::reopenInterval.count() / 1000 << " s";
        state->running.store(false);
        retire(lost, Clock::now() + ofRtAudioSoundStream::closeTimeLimit);  // a dead server answers at once
        lost.reset();
        lock.lock();
        nextAttempt = Clock::now() + ofRtAudioSoundStream::reopenInterval;
    }

    void startStallWatch(const StreamSettings& settings) {
        blocksSeen = 0;
        lastBlockSeen = Clock::now();
        stalled = false;
        serverProbe.reset();
        // A stream of long blocks pauses longer between them.
        const auto fourBlocks = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(4.0 * settings.bufferSize / settings.sampleRate));
        stallLimit = std::max<Clock::duration>(ofRtAudioSoundStream::stallTimeLimit, fourBlocks);
    }

    // A server that stops answering leaves the stream open and silent, with no error: no new block for
    // stallLimit counts as a lost input until blocks flow again. A server that dies can leave it so too:
    // libpulse may deadlock its reading thread against its own connection thread as it tears the dead
    // connection down, and no error ever comes. So a stalled stream whose server is gone, or was replaced
    // by a new one, is lost.
    void watchForStall(Lock& lock) {
        const std::shared_ptr<ofRtAudioSession> session = state->session;
        const unsigned long long blocks = session->blocks.load(std::memory_order_relaxed);
        const Clock::time_point now = Clock::now();
        if (blocks != blocksSeen) {
            blocksSeen = blocks;
            lastBlockSeen = now;
        }
        if (!stalled && blocks >= kSteadyBlocks && now - lastBlockSeen >= stallLimit) {
            stalled = true;
            blocksAtStall = blocks;
            nextServerLook = now;
            if (session->pulseServer) serverProbe = std::make_unique<ofPulseServerProbe>(*session->pulseServer);
            lock.unlock();
            ofLogWarning(kModule) << "audio input stalled: no sound from \"" << session->deviceName << "\" for "
                                  << std::chrono::duration_cast<std::chrono::milliseconds>(stallLimit).count()
                                  << " ms; waiting for it";
            lock.lock();
            if (state->session == session) state->running.store(false);
        } else if (stalled && blocks - blocksAtStall >= kSteadyBlocks) {
            stalled = false;
            serverProbe.reset();
            lock.unlock();
            ofLogNotice(kModule) << "audio input back: capturing from \"" << session->deviceName << "\"";
            lock.lock();
            if (state->session == session && !state->quit) state->running.store(true);
        } else if (stalled && serverProbe && now >= nextServerLook) {
            nextServerLook = now + kServerLookInterval;
            lock.unlock();
            if (const char* gone = pulseServerGone(*serverProbe)) session->fail(gone);
            lock.lock();
        }
    }

    const std::shared_ptr<ofRtAudioStreamState> state;
    Clock::time_point nextAttempt{};  // the first try is at once
    bool firstTryTold = false;
    bool captured = false;  // capture ran: a later start is the input coming back

    // The open stream's stall watch.
    unsigned long long blocksSeen = 0;
    unsigned long long blocksAtStall = 0;
    Clock::time_point lastBlockSeen{};
    Clock::duration stallLimit{};
    Clock::time_point nextServerLook{};
    bool stalled = false;
    std::unique_ptr<ofPulseServerProbe> serverProbe;  // while stalled: asks whether its server is still there
};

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
    watcher = std::thread([worker = StreamWorker(state)]() mutable { worker.run(); });
    pthread_setname_np(watcher.native_handle(), watcherThreadName);
}

// Waits until the worker has done a job, at most answerTimeLimit; after one wait ran out, not at all (the
// worker is still stuck on the server). The one line says what the user will see.
bool ofRtAudioSoundStream::awaitWorker(const char* job, const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(state->mutex);
    if (state->gaveUpWaiting) return done();
    if (state->wake.wait_for(lock, answerTimeLimit, done)) return true;
    state->gaveUpWaiting = true;
    lock.unlock();
    ofLogWarning(kModule) << "the sound server did not answer within " << answerTimeLimit.count() << " ms (" << job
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
    const bool workerStopped = stopWatcher(deadline);
    if (!closed) {
        ofLogError(kModule) << "the sound server did not answer within " << closeTimeLimit.count()
                            << " ms; the audio input was left open";
    } else if (!workerStopped) {
        ofLogError(kModule) << "the sound server did not answer within " << closeTimeLimit.count()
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
