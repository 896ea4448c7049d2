#include "ofSoundWatch_rtaudio.h"

#include <algorithm>

#include "ofLog.h"
#include "ofSoundSession_rtaudio.h"
#include "ofSoundStreamLimits_rtaudio.h"

namespace {

using Clock = ofRtAudioStallWatch::Clock;
const char* const kModule = ofRtAudioStreamLimits::logModule;

// Blocks a running stream has delivered before a pause in them counts as a stall, and blocks that must
// come after a stall before it is over: a stream starts with one block and then often nothing for a second
// or two while the server fills its buffers, and a single block after a stall does not make it flow again.
constexpr unsigned long long kSteadyBlocks = 16;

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

}  // namespace

void ofRtAudioStallWatch::start(const ofRtAudioStreamSettings& settings) {
    blocksSeen = 0;
    lastBlockSeen = Clock::now();
    stalled = false;
    serverProbe.reset();
    // A stream of long blocks pauses longer between them.
    const auto fourBlocks = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(4.0 * settings.bufferSize / settings.sampleRate));
    stallLimit = std::max<Clock::duration>(ofRtAudioStreamLimits::stallTimeLimit, fourBlocks);
}

void ofRtAudioStallWatch::stop() { serverProbe.reset(); }

// No new block for stallLimit counts as a lost input until blocks flow again. A server that dies can
// leave the stream so too: libpulse may deadlock its reading thread against its own connection thread as
// it tears the dead connection down, and no error ever comes. So a stalled stream whose server is gone,
// or was replaced by a new one, is lost.
void ofRtAudioStallWatch::look(std::unique_lock<std::mutex>& lock, ofRtAudioStreamState& state) {
    const std::shared_ptr<ofRtAudioSession> session = state.session;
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
        if (state.session == session) state.running.store(false);
    } else if (stalled && blocks - blocksAtStall >= kSteadyBlocks) {
        stalled = false;
        serverProbe.reset();
        lock.unlock();
        ofLogNotice(kModule) << "audio input back: capturing from \"" << session->deviceName << "\"";
        lock.lock();
        if (state.session == session && !state.quit) state.running.store(true);
    } else if (stalled && serverProbe && now >= nextServerLook) {
        nextServerLook = now + kServerLookInterval;
        lock.unlock();
        if (const char* gone = pulseServerGone(*serverProbe)) session->fail(gone);
        lock.lock();
    }
}
