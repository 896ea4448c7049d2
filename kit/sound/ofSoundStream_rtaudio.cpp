#include "ofSoundStream_rtaudio.h"

#include <RtAudio.h>
#include <alsa/asoundlib.h>
#include <pthread.h>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "ofBaseSoundInput.h"
#include "ofLog.h"

namespace {

const char* const kModule = "ofSoundStream";

// The stream whose audio thread is running on this thread (set by the data callback), so RtAudio's error
// callback, which carries no user pointer, knows which stream failed. Null on every other thread.
thread_local ofRtAudioSoundStream* tlsAudioThreadStream = nullptr;
// An error RtAudio reported through the callback while this (control) thread was calling into it.
thread_local std::string tlsControlError;

// ALSA prints its configuration complaints straight to stderr ("cannot find card '0'" and the like) when
// there is no card; the stream reports what matters itself.
void silenceAlsa(const char*, int, const char*, int, const char*, ...) {}

void quietenAudioLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(silenceAlsa); });
}

// RtAudio's own choice of audio system, made quietly: the first compiled API that has any device.
// Null when none has one (no server and no card).
std::unique_ptr<RtAudio> openAudioSystem() {
    quietenAudioLibraries();
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    for (RtAudio::Api api : apis) {
        if (api == RtAudio::RTAUDIO_DUMMY) continue;
        try {
            auto audio = std::make_unique<RtAudio>(api);
            audio->showWarnings(false);
            if (audio->getDeviceCount() > 0) return audio;
        } catch (const std::exception&) {
            // This API is unusable here; try the next.
        }
    }
    return nullptr;
}

// The default input device, or the first device with an input when the default has none; -1 when no
// device can record.
int findInputDevice(RtAudio& audio) {
    const unsigned int count = audio.getDeviceCount();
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

std::string takeControlError() {
    std::string text;
    text.swap(tlsControlError);
    return text.empty() ? std::string("unknown error") : text;
}

}  // namespace

struct ofRtAudioCallbacks {
    static int data(void* output, void* input, unsigned int nFrames, double, RtAudioStreamStatus, void* user) {
        auto* stream = static_cast<ofRtAudioSoundStream*>(user);
        if (tlsAudioThreadStream != stream) {
            // First block on this thread: name it for debuggers and thread lists.
            tlsAudioThreadStream = stream;
            pthread_setname_np(pthread_self(), ofRtAudioSoundStream::audioThreadName);
        }
        (void)output;  // input-only stream
        stream->deliver(static_cast<float*>(input), nFrames);
        return 0;
    }

    static void error(RtAudioError::Type, const std::string& text) {
        if (ofRtAudioSoundStream* stream = tlsAudioThreadStream) {
            stream->streamFailed(text.c_str());
        } else {
            tlsControlError = text;
        }
    }
};

ofRtAudioSoundStream::ofRtAudioSoundStream() = default;
ofRtAudioSoundStream::~ofRtAudioSoundStream() { close(); }

void ofRtAudioSoundStream::listDevices() {
    std::unique_ptr<RtAudio> probe = openAudioSystem();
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

    std::lock_guard<std::mutex> control(controlMutex);
    std::unique_ptr<RtAudio> rtAudio = openAudioSystem();
    if (!rtAudio) {
        ofLogError(kModule) << "no audio input device found (no sound server or card); running without sound input";
        return false;
    }

    std::string deviceName, problem;
    int device = -1;
    try {
        device = findInputDevice(*rtAudio);
        if (device >= 0) {
            deviceName = rtAudio->getDeviceInfo(static_cast<unsigned int>(device)).name;
            problem = start(*rtAudio, device, nInputChannels, sampleRate, bufferSize, nBuffers);
        }
    } catch (const std::exception& e) {
        problem = e.what();
    }
    audio = std::move(rtAudio);
    if (device < 0 && problem.empty()) {
        ofLogError(kModule) << "no audio input device found; running without sound input";
        audio.reset();
        return false;
    }
    if (!problem.empty()) {
        ofLogError(kModule) << "cannot open audio input" << (deviceName.empty() ? "" : " \"" + deviceName + "\"")
                            << ": " << clause(problem) << "; running without sound input";
        delivering.store(false);
        running.store(false);
        shutDownAudio();
        return false;
    }
    ofLogNotice(kModule) << "capturing from \"" << deviceName << "\": " << nInputChannels << " channel(s), "
                         << sampleRate << " Hz, " << bufferSize << " frames per buffer";
    return true;
}

// Opens and starts the stream on `rtAudio` (with controlMutex held); an empty result means it runs.
// RtAudio reports some failures by exception and, once the error callback is set, others through it.
std::string ofRtAudioSoundStream::start(RtAudio& rtAudio, int device, int nInputChannels, int sampleRate,
                                        int bufferSize, int nBuffers) {
    RtAudio::StreamParameters parameters;
    parameters.deviceId = static_cast<unsigned int>(device);
    parameters.nChannels = static_cast<unsigned int>(nInputChannels);
    RtAudio::StreamOptions options;
    options.numberOfBuffers = nBuffers > 0 ? static_cast<unsigned int>(nBuffers) : 0;
    unsigned int frames = static_cast<unsigned int>(bufferSize);

    // Everything the audio thread reads is in place before the stream can call back.
    deviceId = device;
    inputChannels = nInputChannels;
    tickCount.store(0);
    failed.store(false);
    failureClaimed.store(false);
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        watchQuit = false;
        watchFailure = false;
    }
    tlsControlError.clear();
    rtAudio.openStream(nullptr, &parameters, RTAUDIO_FLOAT32, static_cast<unsigned int>(sampleRate), &frames,
                      &ofRtAudioCallbacks::data, this, &options, &ofRtAudioCallbacks::error);
    if (!rtAudio.isStreamOpen()) return takeControlError();
    if (frames != static_cast<unsigned int>(bufferSize)) {
        ofLogWarning(kModule) << "the audio input delivers " << frames << " frames per buffer instead of "
                              << bufferSize;
    }
    delivering.store(true);
    rtAudio.startStream();
    if (!rtAudio.isStreamRunning()) return takeControlError();
    running.store(true);
    // A failure reported before the watcher starts is already noted when it does.
    watcher = std::thread(&ofRtAudioSoundStream::watchForFailure, this);
    pthread_setname_np(watcher.native_handle(), watcherThreadName);
    return "";
}

void ofRtAudioSoundStream::setInput(ofBaseSoundInput* soundInput) {
    input.store(soundInput);
    if (tlsAudioThreadStream != this) waitForBlockInProgress();
}

void ofRtAudioSoundStream::close() {
    if (tlsAudioThreadStream == this) {
        ofLogError(kModule) << "close() called from the audio thread; ignored";
        return;
    }
    delivering.store(false);
    waitForBlockInProgress();
    stopWatcher();
    std::lock_guard<std::mutex> control(controlMutex);
    shutDownAudio();
    running.store(false);
}

// Audio thread. The in-progress count pairs with close(): either close() sees this block in progress and
// waits for it, or this block sees `delivering` already cleared and leaves the input alone.
void ofRtAudioSoundStream::deliver(float* samples, unsigned int nFrames) {
    blocksInProgress.fetch_add(1);
    if (delivering.load() && !failed.load(std::memory_order_acquire) && samples != nullptr) {
        if (ofBaseSoundInput* target = input.load()) {
            const unsigned long long tick = tickCount.load(std::memory_order_relaxed);
            target->audioIn(samples, static_cast<int>(nFrames), inputChannels, deviceId, tick);
            tickCount.store(tick + 1, std::memory_order_relaxed);
        }
    }
    blocksInProgress.fetch_sub(1);
}

// Audio thread. RtAudio keeps calling back after a read error (the server is gone), so the first error
// stops delivery and wakes the watcher; the rest are ignored.
void ofRtAudioSoundStream::streamFailed(const char* reason) {
    if (failureClaimed.exchange(true)) return;
    std::strncpy(failureText, reason, sizeof(failureText) - 1);
    failureText[sizeof(failureText) - 1] = '\0';
    failed.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(watchMutex);
    watchFailure = true;
    watchWake.notify_one();
}

void ofRtAudioSoundStream::waitForBlockInProgress() const {
    while (blocksInProgress.load() != 0) std::this_thread::yield();
}

void ofRtAudioSoundStream::watchForFailure() {
    {
        std::unique_lock<std::mutex> lock(watchMutex);
        watchWake.wait(lock, [this] { return watchQuit || watchFailure; });
        if (!watchFailure) return;
    }
    ofLogError(kModule) << "audio input lost (" << clause(failureText) << "); sound input stopped";
    std::lock_guard<std::mutex> control(controlMutex);
    shutDownAudio();
    running.store(false);
}

void ofRtAudioSoundStream::stopWatcher() {
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        watchQuit = true;
        watchWake.notify_one();
    }
    if (watcher.joinable()) watcher.join();
}

void ofRtAudioSoundStream::shutDownAudio() {
    if (!audio) return;
    tlsControlError.clear();
    try {
        if (audio->isStreamRunning()) audio->abortStream();
        if (audio->isStreamOpen()) audio->closeStream();
    } catch (const std::exception& e) {
        ofLogWarning(kModule) << "closing the audio input: " << e.what();
    }
    audio.reset();
}
