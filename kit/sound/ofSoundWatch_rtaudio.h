#pragma once
// The stall and liveness watch over the open session: a server that stops answering leaves the stream
// open and silent, with no error, and one that dies can leave it so too.
//
// Threads: the worker alone calls it, with the state's mutex held, every checkInterval while a session is
// open. look() lets the mutex go while it logs and while it asks the sound server, which it does only
// while the stream is stalled, at most every 500 ms, waiting 250 ms at most; it never waits longer.

#include <chrono>
#include <memory>
#include <mutex>

#include "ofSoundServer_pulse.h"

struct ofRtAudioStreamSettings;
struct ofRtAudioStreamState;

class ofRtAudioStallWatch {
public:
    using Clock = std::chrono::steady_clock;

    // How often the worker looks at the open stream's block count.
    static constexpr std::chrono::milliseconds checkInterval{100};

    // A new session opened with these settings: watched from now.
    void start(const ofRtAudioStreamSettings& settings);
    // The session is gone: no more questions to its server.
    void stop();
    // Looks at the state's open session (there must be one): says when it stalls and when it flows again,
    // and fails it when, stalled, its sound server is gone or was replaced.
    void look(std::unique_lock<std::mutex>& lock, ofRtAudioStreamState& state);

private:
    unsigned long long blocksSeen = 0;
    unsigned long long blocksAtStall = 0;
    Clock::time_point lastBlockSeen{};
    Clock::duration stallLimit{};
    Clock::time_point nextServerLook{};
    bool stalled = false;
    std::unique_ptr<ofPulseServerProbe> serverProbe;  // while stalled: asks whether its server is still there
};
