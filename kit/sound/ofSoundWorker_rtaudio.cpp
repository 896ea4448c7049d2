// The stream's worker thread; its contract (who calls what, what may block) is in the header.
//
// Sections:
//   1. Audio systems: which one to use, quietly (RtAudio's APIs; a PulseAudio server asked first)
//   2. Opening a session on the default input (through RtAudio, or PulseAudio's client without it)
//   3. The device list
//   4. The worker's loop and its jobs: list, open, drop a lost input; the stall watch between them

#include "ofSoundWorker_rtaudio.h"

#include <alsa/asoundlib.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "ofLog.h"
#include "ofSoundCapture_pulse.h"
#include "ofSoundServer_pulse.h"
#include "ofSoundSession_rtaudio.h"
#include "ofSoundStreamLimits_rtaudio.h"

namespace {

const char* const kModule = ofRtAudioStreamLimits::logModule;
using Clock = std::chrono::steady_clock;

// 1. Audio systems ------------------------------------------------------------------------------------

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
        switch (ofPulseServerStateNow(ofRtAudioStreamLimits::answerTimeLimit, &server)) {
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

// 2. Opening a session ------------------------------------------------------------------------------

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

// A started stream on the default input (not yet delivering), or the reason there is none.
struct OpenAttempt {
    std::shared_ptr<ofRtAudioSession> session;
    std::string failure;
};

// Records from the server's default source without RtAudio.
OpenAttempt openPulseSession(ofRtAudioStreamState& state, const ofRtAudioStreamSettings& settings,
                             std::optional<ofPulseServerId> server) {
    OpenAttempt attempt;
    auto session = std::make_shared<ofRtAudioSession>(&state);
    session->api = RtAudio::LINUX_PULSE;
    session->inputChannels = settings.nInputChannels;
    session->pulseServer = std::move(server);
    session->pulseCapture = std::make_unique<ofPulseCapture>();
    const std::string problem = session->pulseCapture->open(settings.nInputChannels, settings.sampleRate,
                                                            settings.bufferSize, ofRtAudioStreamLimits::closeTimeLimit);
    session->deviceName = session->pulseCapture->sourceDescription();
    if (!problem.empty()) {
        attempt.failure = "cannot open audio input \"" + session->deviceName + "\": " + clause(problem);
        ofRtAudioRetire(session, Clock::now());
        return attempt;
    }
    session->pulseCapture->start(&ofRtAudioCallbacks::onPulseData, &ofRtAudioCallbacks::onPulseError, session.get());
    attempt.session = std::move(session);
    return attempt;
}

// Opens and starts the default input as `settings` asks. RtAudio reports some failures by exception and,
// once the error callback is set, others through it.
OpenAttempt openSession(ofRtAudioStreamState& state, const ofRtAudioStreamSettings& settings) {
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
            wanted = ofPulseDefaultSourceDescription(ofRtAudioStreamLimits::closeTimeLimit);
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
        ofRtAudioClearControlError();
        rtAudio->openStream(nullptr, &parameters, RTAUDIO_FLOAT32, static_cast<unsigned int>(settings.sampleRate),
                            &frames, &ofRtAudioCallbacks::onData, session.get(), &options,
                            &ofRtAudioCallbacks::onError);
        if (!rtAudio->isStreamOpen()) {
            problem = ofRtAudioTakeControlError();
        } else {
            if (frames != static_cast<unsigned int>(settings.bufferSize)) {
                ofLogWarning(kModule) << "the audio input delivers " << frames << " frames per buffer instead of "
                                      << settings.bufferSize;
            }
            rtAudio->startStream();
            if (!rtAudio->isStreamRunning()) problem = ofRtAudioTakeControlError();
        }
    } catch (const std::exception& e) {
        problem = e.what();
    }
    session->audio = std::move(rtAudio);
    if (!problem.empty()) {
        attempt.failure = "cannot open audio input \"" + session->deviceName + "\": " + clause(problem);
        ofRtAudioRetire(session, Clock::now() + ofRtAudioStreamLimits::closeTimeLimit);
        return attempt;
    }
    attempt.session = std::move(session);
    return attempt;
}

// 3. The device list ---------------------------------------------------------------------------------

// Logs every device of the audio system RtAudio would use, at notice level.
void logAudioDevices() {
    AudioSystem system = openAnyAudioSystem();
    if (system.pulseWithoutRtAudio) {
        const std::string api = RtAudio::getApiDisplayName(RtAudio::LINUX_PULSE);
        const std::vector<ofPulseSourceInfo> sources = ofPulseSources(ofRtAudioStreamLimits::answerTimeLimit);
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

}  // namespace

// 4. The worker's loop and its jobs ------------------------------------------------------------------

ofRtAudioWorker::ofRtAudioWorker(std::shared_ptr<ofRtAudioStreamState> state) : state(std::move(state)) {}

void ofRtAudioWorker::run() {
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
            watch.look(lock, *state);
        }
    }
    state->workerDone = true;
    state->wake.notify_all();
}

bool ofRtAudioWorker::wantsInput() const { return state->captureWanted && !state->session; }

bool ofRtAudioWorker::hasJob() const {
    return state->quit || state->listingsDone < state->listingsAsked ||
           (state->session && state->session->failed.load(std::memory_order_acquire)) ||
           (wantsInput() && Clock::now() >= nextAttempt);
}

ofRtAudioWorker::Clock::time_point ofRtAudioWorker::nextLook() const {
    if (state->session) return Clock::now() + ofRtAudioStallWatch::checkInterval;
    if (state->captureWanted) return nextAttempt;
    return Clock::now() + std::chrono::hours(1);
}

// A PulseAudio server that is there but does not answer would keep RtAudio waiting for a minute per
// call, and the audio systems tried after it go through it too: wait for it, asking again every
// reopenInterval. False when the stream closed meanwhile.
bool ofRtAudioWorker::awaitAnsweringServer(Lock& lock, RtAudio::Api api) {
    if (api != RtAudio::UNSPECIFIED && api != RtAudio::LINUX_PULSE) return true;
    ofPulseServerWait server;
    while (!state->quit) {
        lock.unlock();
        const bool over = server.over(ofRtAudioStreamLimits::answerTimeLimit);
        lock.lock();
        if (over) return !state->quit;
        state->wake.wait_for(lock, ofRtAudioStreamLimits::reopenInterval, [this] { return state->quit; });
    }
    return false;
}

void ofRtAudioWorker::listDevices(Lock& lock) {
    const unsigned asked = state->listingsAsked;
    if (!awaitAnsweringServer(lock, RtAudio::UNSPECIFIED)) return;
    lock.unlock();
    logAudioDevices();
    lock.lock();
    state->listingsDone = asked;
    state->wake.notify_all();
}

void ofRtAudioWorker::tryToOpen(Lock& lock) {
    const ofRtAudioStreamSettings settings = state->settings;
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
                            << ofRtAudioStreamLimits::reopenInterval.count() / 1000 << " s";
    }
    firstTryTold = true;
    lock.lock();
    state->captureTried = true;
    state->wake.notify_all();
    if (state->quit) {  // closed while opening: this stream was never handed out
        if (attempt.session) {
            lock.unlock();
            ofRtAudioRetire(attempt.session, Clock::now() + ofRtAudioStreamLimits::closeTimeLimit);
            lock.lock();
        }
        return;
    }
    if (!attempt.session) {
        nextAttempt = Clock::now() + ofRtAudioStreamLimits::reopenInterval;
        return;
    }
    state->settings.api = attempt.session->api;  // a lost input is looked for there
    state->session = attempt.session;
    attempt.session->delivering.store(true);
    state->running.store(true);
    captured = true;
    watch.start(settings);
}

// RtAudio reported a failure of the open stream (the server went away).
void ofRtAudioWorker::dropLostInput(Lock& lock) {
    std::shared_ptr<ofRtAudioSession> lost = std::move(state->session);
    watch.stop();
    lock.unlock();
    // Logged before the stream says it stopped, so whoever sees it stopped also sees the line.
    ofLogError(kModule) << "audio input lost (" << clause(lost->failureText) << "); trying to open it again every "
                        << ofRtAudioStreamLimits::reopenInterval.count() / 1000 << " s";
    state->running.store(false);
    ofRtAudioRetire(lost, Clock::now() + ofRtAudioStreamLimits::closeTimeLimit);  // a dead server answers at once
    lost.reset();
    lock.lock();
    nextAttempt = Clock::now() + ofRtAudioStreamLimits::reopenInterval;
}
